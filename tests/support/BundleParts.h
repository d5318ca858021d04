#pragma once
// A content bundle file taken apart and put together again, for tests that must make what the
// writer never writes: an older format, a hand-edited document, a payload the JSON parser refuses.
// SplitBundle takes a file as ContentBundle::Write lays it out and trusts its frame; JoinBundle
// frames the parts with a correct length and checksum for the version given (formats before the
// data section have none, so `data` must then be empty).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ContentBundle.h"

namespace testing_support {

struct BundleParts {
  std::uint32_t version = engine::ContentBundle::kFormatVersion;
  std::string json;  // the JSON document
  std::string data;  // the data section (format 4 on)
};

inline std::uint32_t BundleU32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return v;
}

inline void AppendBundleU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline BundleParts SplitBundle(std::string_view file) {
  BundleParts parts;
  parts.version = BundleU32(file, 8);
  std::string_view payload = file.substr(engine::ContentBundle::kHeaderSize);
  if (parts.version < engine::ContentBundle::kDataSectionFormat) {
    parts.json = payload;
    return parts;
  }
  const std::uint32_t length = BundleU32(payload, 0);
  parts.json = payload.substr(4, length);
  parts.data = payload.substr(4 + length);
  return parts;
}

inline std::string JoinBundle(const BundleParts& parts) {
  std::string payload;
  if (parts.version >= engine::ContentBundle::kDataSectionFormat) {
    AppendBundleU32(payload, static_cast<std::uint32_t>(parts.json.size()));
  } else if (!parts.data.empty()) {
    throw std::logic_error("format " + std::to_string(parts.version) + " has no data section");
  }
  payload += parts.json;
  payload += parts.data;
  std::string file("TOBINPK", 8);
  AppendBundleU32(file, parts.version);
  AppendBundleU32(file, static_cast<std::uint32_t>(payload.size()));
  AppendBundleU32(file, engine::ContentBundle::Crc32(payload));
  return file + payload;
}

// The assets of a document whose pictures stand in `data`, each sprite's picture taken back out as
// its bytes, so that ContentBundle::Write lays out the same assets again.
inline std::vector<engine::BundleAsset> BundleAssets(const nlohmann::json& document, std::string_view data) {
  std::vector<engine::BundleAsset> assets;
  for (const auto& a : document.at("assets")) {
    engine::BundleAsset asset{a.at("name").get<std::string>(), a.at("kind").get<std::string>(), a.at("data"), {}};
    if (asset.kind == "sprite" && asset.data.contains("png") && asset.data["png"].is_object()) {
      const auto offset = asset.data["png"].at("offset").get<std::size_t>();
      const auto length = asset.data["png"].at("length").get<std::size_t>();
      asset.png = std::string(data.substr(offset, length));
      asset.data.erase("png");
    }
    assets.push_back(std::move(asset));
  }
  return assets;
}

}  // namespace testing_support

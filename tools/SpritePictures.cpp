/*
 * Checks the drawing and the raster picture of each sprite against the sprite table and gathers
 * the PNG bytes of those that agree. The SVG is read and measured first and the PNG only after it
 * passes, so a sprite adds at most one fault, that of its first failing step. Faults go onto the
 * caller's list and the loop moves on, so one run covers the whole table. A refused sprite simply
 * has no entry in the returned map.
 */
#include "tools/SpritePictures.h"

#include <regex>

#include "engine/assets/PngFile.h"
#include "engine/base/FieldReader.h"
#include "engine/base/FileBytes.h"

namespace tools {

namespace {

namespace fs = std::filesystem;

// The error_code overload keeps the test itself from throwing, so an absent path or a directory
// comes back as nothing and Load reports it as missing.
std::optional<std::string> ReadBytes(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  return engine::ReadFileBytes(file);
}

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// A whole number of pixels as an attribute gives it: "140" or "140px".
std::optional<int> Pixels(const std::string& value) {
  // One to six digits without a leading zero: "0", "12.5" and "50%" are refused, and stoi gets at
  // most 999999, which fits an int.
  static const std::regex kPixels(R"(([1-9][0-9]{0,5})(px)?)");
  std::smatch m;
  if (!std::regex_match(value, m, kPixels)) return std::nullopt;
  return std::stoi(m[1]);
}

}  // namespace

std::optional<std::pair<int, int>> SpritePictures::SvgSize(const std::string& text, std::string& fault) {
  // The first element that is not a declaration, a comment or a doctype is the root.
  static const std::regex kRoot(R"re(^\s*(<\?xml[^>]*\?>\s*)?(<!--[\s\S]*?-->\s*|<!DOCTYPE[^>]*>\s*)*<svg(\s[^>]*)?>)re");
  std::smatch root;
  if (!std::regex_search(text, root, kRoot)) {
    fault = "has no <svg> root element";
    return std::nullopt;
  }
  // Group 3 is what stands between "<svg" and ">". For a bare <svg> it is unmatched and converts
  // to an empty string, which ends in the missing width fault.
  const std::string attributes = root[3];
  std::pair<int, int> size;
  for (auto [name, into] : {std::pair<const char*, int*>{"width", &size.first}, {"height", &size.second}}) {
    // The name must open the text or follow white space, so "stroke-width" is not taken for
    // "width".
    std::regex attribute(std::string(R"((^|\s))") + name + R"re(\s*=\s*("([^"]*)"|'([^']*)'))re");
    std::smatch m;
    if (!std::regex_search(attributes, m, attribute)) {
      fault = std::string("the <svg> root has no ") + name + " attribute";
      return std::nullopt;
    }
    // Group 3 is a double-quoted value, group 4 a single-quoted one; just one of them takes part
    // in a match.
    std::string value = m[3].matched ? m[3].str() : m[4].str();
    auto pixels = Pixels(value);
    if (!pixels) {
      fault = std::string("the <svg> root's ") + name + " '" + engine::Excerpt(value) + "' is not a whole number of pixels";
      return std::nullopt;
    }
    *into = *pixels;
  }
  return size;
}

void SpritePictures::Load(LevelSources& sources, const fs::path& sourcesDir, const fs::path& picturesDir, std::vector<PackFault>& faults) {
  sources.pictures = Load(sources.sprites, sourcesDir, picturesDir, faults, &sources.scales);
}

std::map<std::string, std::string> SpritePictures::Load(const SpriteTable& sprites, const fs::path& sourcesDir, const fs::path& picturesDir,
                                                        std::vector<PackFault>& faults, const SpriteScales* scales) {
  std::map<std::string, std::string> pictures;
  for (auto& [name, data] : sprites) {
    const std::string shown = engine::Excerpt(name, engine::ContentBundle::kMaxNameLength);
    const int width = data.at("width").get<int>(), height = data.at("height").get<int>();
    // A scaled sprite's drawing keeps its listed size; the picture is rasterised at the scaled one.
    const SpriteScale* grown = nullptr;
    if (scales)
      if (auto it = scales->find(name); it != scales->end()) grown = &it->second;
    // A sprite listed at 100x80 and scaled to 150x120 in the table needs an SVG declaring 100x80
    // and a PNG of 150x120; without a scale both must have the table's size.
    const int listedWidth = grown ? grown->listed.first : width, listedHeight = grown ? grown->listed.second : height;
    const fs::path svg = sourcesDir / "art" / (name + ".svg"), png = picturesDir / (name + ".png");
    auto art = ReadBytes(svg);
    if (!art) {
      faults.push_back({svg.string(), shown, "-", "missing: every sprite of sprites.json is drawn as art/<sprite>.svg"});
      continue;
    }
    std::string fault;
    auto drawn = SvgSize(*art, fault);
    if (!drawn) {
      faults.push_back({svg.string(), shown, "-", fault});
      continue;
    }
    if (drawn->first != listedWidth || drawn->second != listedHeight) {
      faults.push_back({svg.string(), shown, "-", "is drawn at " + Size(drawn->first, drawn->second) + " pixels; sprites.json declares " +
                                                      Size(listedWidth, listedHeight)});
      continue;
    }
    auto picture = ReadBytes(png);
    if (!picture) {
      faults.push_back({png.string(), shown, "-", "missing: the picture of " + svg.string() + " rasterised at " + Size(width, height) +
                                                      " (the build's rsvg-convert step)"});
      continue;
    }
    auto info = engine::PngFile::Check(*picture, fault);
    if (!info) {
      faults.push_back({png.string(), shown, "-", fault});
      continue;
    }
    if (info->width != width || info->height != height) {
      faults.push_back({png.string(), shown, "-", "is " + Size(info->width, info->height) + " pixels; sprites.json declares " +
                                                      Size(width, height) + (grown ? " (its listed size at its scale)" : "")});
      continue;
    }
    // Moved only here, after the last check has used the bytes.
    pictures[name] = std::move(*picture);
  }
  return pictures;
}

}  // namespace tools

#include "engine/assets/ContentBundle.h"

#include <algorithm>

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/assets/TemplateJson.h"

namespace engine {

namespace {

using nlohmann::json;

constexpr char kMagic[8] = {'T', 'O', 'B', 'I', 'N', 'P', 'K', '\0'};

struct KindEntry {
  std::type_index type;
  ContentBundle::KindReader reader;
};

std::map<std::string, KindEntry>& Kinds() {
  static std::map<std::string, KindEntry> kinds;
  return kinds;
}

bool IsBuiltInKind(const std::string& kind) { return kind == "template" || kind == "sprite"; }

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

std::uint32_t ReadU32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

void AppendU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string Hex(std::uint32_t v) {
  char buf[11];
  std::snprintf(buf, sizeof buf, "0x%08x", v);
  return buf;
}

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw ContentError(where + ": " + what); }

// The JSON parser would accept any depth and later code walks values recursively; refusing deep
// nesting before parsing keeps hostile input from exhausting the stack anywhere downstream.
void CheckNesting(std::string_view payload, const std::string& origin) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (std::size_t i = 0; i < payload.size(); ++i) {
    char c = payload[i];
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > ContentBundle::kMaxJsonDepth)
        Fail(origin, "payload nests deeper than " + std::to_string(ContentBundle::kMaxJsonDepth) + " levels at byte " +
                         std::to_string(ContentBundle::kHeaderSize + i));
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
}

// Checks the fixed header and the checksum; returns the payload.
std::string_view Unframe(std::string_view bytes, const std::string& origin) {
  const std::size_t header = ContentBundle::kHeaderSize;
  if (bytes.size() < header)
    Fail(origin, "too short to be a content bundle (" + std::to_string(bytes.size()) + " bytes, the header alone is " +
                     std::to_string(header) + ")");
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) Fail(origin, "not a content bundle (bad magic)");
  std::uint32_t version = ReadU32(bytes, 8);
  if (version > ContentBundle::kFormatVersion)
    Fail(origin, "format " + std::to_string(version) + " is newer than this app reads (" +
                     std::to_string(ContentBundle::kFormatVersion) + ")");
  if (version == 0) Fail(origin, "format 0 is not a content bundle format");
  std::uint32_t length = ReadU32(bytes, 12);
  if (length > ContentBundle::kMaxPayload)
    Fail(origin, "payload of " + std::to_string(length) + " bytes is over the limit of 256 MiB");
  std::size_t held = bytes.size() - header;
  if (held < length)
    Fail(origin, "truncated: the header gives a payload of " + std::to_string(length) + " bytes, the file holds " +
                     std::to_string(held));
  if (held > length) Fail(origin, "unexpected data after the payload (" + std::to_string(held - length) + " bytes)");
  std::string_view payload = bytes.substr(header, length);
  std::uint32_t expected = ReadU32(bytes, 16), actual = ContentBundle::Crc32(payload);
  if (expected != actual) Fail(origin, "corrupt: payload checksum is " + Hex(actual) + ", the header says " + Hex(expected));
  return payload;
}

// nlohmann's text starts with its own tag ("[json.exception.parse_error.101] "); the reader wants the reason.
std::string Reason(const nlohmann::json::exception& e) {
  std::string what = e.what();
  if (auto end = what.find("] "); end != std::string::npos) what = what.substr(end + 2);
  return what;
}

json ParsePayload(std::string_view payload, const std::string& origin) {
  CheckNesting(payload, origin);
  try {
    return json::parse(payload.begin(), payload.end());
  } catch (const json::parse_error& e) {
    // e.byte counts the bytes read, so the offending byte is the one before; reported as a file offset.
    std::size_t at = ContentBundle::kHeaderSize + (e.byte > 0 ? e.byte - 1 : 0);
    Fail(origin, "payload is not valid JSON at byte " + std::to_string(at) + ": " + Reason(e));
  } catch (const json::exception& e) {
    // A number too large for a double comes as out_of_range, not as a parse error.
    Fail(origin, "payload is not valid JSON: " + Reason(e));
  }
}

void RefuseUnknownKeys(const json& j, std::initializer_list<const char*> known, const std::string& where) {
  for (auto& [key, value] : j.items()) {
    bool ok = false;
    for (const char* k : known) ok = ok || key == k;
    if (!ok) Fail(where, "unknown field '" + key + "'");
  }
}

int ReadSize(const json& data, const char* key, const std::string& where) {
  if (!data.contains(key)) Fail(where, std::string("'") + key + "' is missing");
  auto& v = data.at(key);
  bool positive = v.is_number_unsigned() ? v.get<std::uint64_t>() - 1 < static_cast<std::uint64_t>(INT_MAX)
                                         : v.is_number_integer() && v.get<std::int64_t>() > 0 && v.get<std::int64_t>() <= INT_MAX;
  if (!positive) Fail(where, std::string("'") + key + "' must be a whole number of pixels above 0");
  return static_cast<int>(v.get<std::int64_t>());
}

Color ReadColor(const json& data, const std::string& where) {
  auto& c = data.at("color");
  if (!c.is_array() || c.size() != 4) Fail(where, "'color' must be [r, g, b, a]");
  float out[4];
  for (int i = 0; i < 4; ++i) {
    double d = c[i].is_number() ? c[i].get<double>() : NAN;
    // Colour channels are fractions; a 0..255 value here is a tool writing the wrong scale.
    if (!(d >= 0 && d <= 1)) Fail(where, "'color' must hold numbers from 0 to 1");
    out[i] = static_cast<float>(d);
  }
  return {out[0], out[1], out[2], out[3]};
}

// Sprite files are looked up under the built-in assets folder; a pack must not reach outside it.
void CheckRelativeFile(const std::string& file, const std::string& where) {
  if (file.empty()) Fail(where, "'file' must not be empty");
  if (file.front() == '/') Fail(where, "'file' must be a relative path, not '" + file + "'");
  if (file.find('\\') != std::string::npos ||
      std::any_of(file.begin(), file.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
    Fail(where, "'file' must use '/' between folders and hold no control bytes");
  std::size_t start = 0;
  while (start <= file.size()) {
    std::size_t end = file.find('/', start);
    if (end == std::string::npos) end = file.size();
    if (std::string_view(file).substr(start, end - start) == "..") Fail(where, "'file' must not climb out with '..': '" + file + "'");
    start = end + 1;
  }
}

std::shared_ptr<const Sprite> ReadSprite(const json& data, const std::string& name, const std::string& where) {
  if (!data.is_object()) Fail(where, "data must be an object");
  RefuseUnknownKeys(data, {"width", "height", "color", "file"}, where);
  Sprite s;
  s.name = name;
  s.width = ReadSize(data, "width", where);
  s.height = ReadSize(data, "height", where);
  if (data.contains("color")) s.color = ReadColor(data, where);
  if (data.contains("file")) {
    if (!data.at("file").is_string()) Fail(where, "'file' must be a text");
    s.file = data.at("file").get<std::string>();
    CheckRelativeFile(s.file, where);
  }
  return std::make_shared<const Sprite>(std::move(s));
}

std::shared_ptr<const ObjectTemplate> ReadTemplate(const json& data, const std::string& where) {
  ObjectTemplate t = TemplateFromJson(data, where);
  try {
    ComponentRegistry::ValidateTemplate(t);
  } catch (const ContentError& e) {
    Fail(where, e.what());
  }
  return std::make_shared<const ObjectTemplate>(std::move(t));
}

std::string ReadName(const json& entry, const std::string& where) {
  if (!entry.contains("name")) Fail(where, "'name' is missing");
  if (!entry.at("name").is_string()) Fail(where, "'name' must be a text");
  const std::string& name = entry.at("name").get_ref<const std::string&>();
  if (name.empty()) Fail(where, "'name' must not be empty");
  if (name.size() > ContentBundle::kMaxNameLength)
    Fail(where, "'name' is longer than " + std::to_string(ContentBundle::kMaxNameLength) + " bytes");
  return name;
}

}  // namespace

std::uint32_t ContentBundle::Crc32(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (char ch : bytes) c = kCrcTable[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::shared_ptr<ContentBundle> ContentBundle::Read(std::string_view bytes, const std::string& origin) {
  json doc = ParsePayload(Unframe(bytes, origin), origin);
  if (!doc.is_object()) Fail(origin, "payload must be an object");
  RefuseUnknownKeys(doc, {"assets"}, origin);
  if (!doc.contains("assets") || !doc.at("assets").is_array()) Fail(origin, "'assets' must be a list");
  auto bundle = std::make_shared<ContentBundle>();
  try {
    bundle->ReadAssets(doc.at("assets"), origin);
  } catch (const ContentError&) {
    throw;
  } catch (const std::exception& e) {
    // A reader that trusted a shape it did not check; still the content's fault, never a crash.
    Fail(origin, e.what());
  }
  return bundle;
}

void ContentBundle::ReadAssets(const json& list, const std::string& origin) {
  // Every entry's name and kind first, so a reader of a registered kind can look up any template
  // or sprite of the bundle, wherever it stands in the file.
  std::vector<const json*> data;
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string where = origin + ": assets[" + std::to_string(i) + "]";
    const json& entry = list[i];
    if (!entry.is_object()) Fail(where, "must be an object");
    RefuseUnknownKeys(entry, {"name", "kind", "data"}, where);
    std::string name = ReadName(entry, where);
    if (!entry.contains("kind") || !entry.at("kind").is_string()) Fail(where + " '" + name + "'", "'kind' must be a text");
    std::string kind = entry.at("kind").get<std::string>();
    if (!IsBuiltInKind(kind) && !Kinds().count(kind)) Fail(where + " '" + name + "'", "unknown kind '" + kind + "'");
    if (!entry.contains("data")) Fail(where + " '" + name + "'", "'data' is missing");
    if (!index_.emplace(name, entries_.size()).second) Fail(where, "duplicate asset name '" + name + "'");
    entries_.push_back({name, kind, typeid(void), nullptr});
    data.push_back(&entry.at("data"));
  }
  auto sprites = std::make_shared<SpriteTable>();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    std::string where = origin + ": " + e.kind + " '" + e.name + "'";
    if (e.kind == "template") {
      e.value = ReadTemplate(*data[i], where);
      e.type = typeid(ObjectTemplate);
    } else if (e.kind == "sprite") {
      auto sprite = ReadSprite(*data[i], e.name, where);
      (*sprites)[e.name] = sprite;
      e.value = sprite;
      e.type = typeid(Sprite);
    }
  }
  sprites_ = sprites;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (IsBuiltInKind(e.kind)) continue;
    std::string where = origin + ": " + e.kind + " '" + e.name + "'";
    const KindEntry& kind = Kinds().at(e.kind);
    reading_ = e.name;
    e.value = kind.reader(*data[i], *this, where);
    reading_.clear();
    if (!e.value) Fail(where, "could not be read");
    e.type = kind.type;
  }
}

std::string ContentBundle::Write(const std::vector<BundleAsset>& assets) {
  std::string payload = "{\"assets\":[";
  try {
    for (std::size_t i = 0; i < assets.size(); ++i) {
      auto& a = assets[i];
      if (i) payload += ',';
      payload += "{\"name\":" + json(a.name).dump(-1, ' ', false, json::error_handler_t::strict) +
                 ",\"kind\":" + json(a.kind).dump(-1, ' ', false, json::error_handler_t::strict) +
                 ",\"data\":" + a.data.dump(-1, ' ', false, json::error_handler_t::strict) + "}";
    }
  } catch (const json::type_error& e) {
    throw ContentError(std::string("content bundle: a text is not UTF-8: ") + e.what());
  }
  payload += "]}";
  if (payload.size() > kMaxPayload) throw ContentError("content bundle: payload of " + std::to_string(payload.size()) + " bytes is over the limit of 256 MiB");
  std::string out(kMagic, sizeof kMagic);
  AppendU32(out, kFormatVersion);
  AppendU32(out, static_cast<std::uint32_t>(payload.size()));
  AppendU32(out, Crc32(payload));
  out += payload;
  return out;
}

const ContentBundle::Entry* ContentBundle::FindEntry(const std::string& name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &entries_[it->second];
}

ContentBundle::SpriteLookup ContentBundle::SpriteFinder() const {
  return [table = sprites_](const std::string& name) -> SpriteRef {
    auto it = table->find(name);
    return it == table->end() ? nullptr : it->second;
  };
}

std::vector<std::string> ContentBundle::AssetNames() const {
  std::vector<std::string> names;
  for (auto& e : entries_) names.push_back(e.name);
  return names;
}

std::string ContentBundle::KindOf(const std::string& name) const {
  const Entry* e = FindEntry(name);
  return e ? e->kind : std::string();
}

void ContentBundle::Unload() {
  entries_.clear();
  index_.clear();
  sprites_ = std::make_shared<const SpriteTable>();
  loaded_ = false;
}

void ContentBundle::RegisterKind(const std::string& kind, std::type_index type, KindReader reader) {
  if (IsBuiltInKind(kind) || !reader) return;
  Kinds().insert_or_assign(kind, KindEntry{type, std::move(reader)});
}

}  // namespace engine

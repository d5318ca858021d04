#include "engine/assets/ContentBundle.h"

#include <algorithm>

#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <malloc.h>
#include <libdeflate.h>

#include "engine/assets/AssetListText.h"
#include "engine/assets/PngFile.h"
#include "engine/assets/MeshJson.h"
#include "engine/assets/TemplateJson.h"
#include "engine/base/Base64.h"
#include "engine/base/FieldReader.h"
#include "engine/base/WorkerPool.h"

namespace engine {

BundleError::BundleError(std::string f, std::string a, std::string d, std::string w)
    : ContentError(f + ": " + a + ": " + d + ": " + w), file(std::move(f)), asset(std::move(a)), field(std::move(d)), fault(std::move(w)) {}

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

bool IsBuiltInKind(const std::string& kind) { return kind == "template" || kind == "sprite" || kind == "mesh"; }

// The first format that knows the kind; a file of an older format that holds one was not written
// by a writer of that format, so it is refused like any kind the format does not have.
std::uint32_t FormatOfKind(const std::string& kind) { return kind == "mesh" ? 3 : 1; }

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

// A fault of the file as a whole (its header, its payload's frame).
[[noreturn]] void Fail(const std::string& origin, const std::string& what) { throw BundleError(origin, "-", "-", what); }

std::string PartOrDash(const std::string& part) { return part.empty() ? "-" : part; }

// An asset's name as a fault line shows it: control bytes escaped, so a name cannot break the line.
std::string Shown(const std::string& name) { return Excerpt(name, ContentBundle::kMaxNameLength); }

// The JSON parser would accept any depth and later code walks values recursively; refusing deep
// nesting before parsing keeps hostile input from exhausting the stack anywhere downstream.
void CheckNesting(std::string_view payload, const std::string& origin, std::size_t firstByte) {
  int depth = 0;
  JsonTextScan scan;
  for (std::size_t i = 0; i < payload.size(); ++i) {
    const char c = payload[i];
    if (!scan.Structural(c)) continue;
    if (c == '[' || c == '{') {
      if (++depth > ContentBundle::kMaxJsonDepth)
        Fail(origin, "payload nests deeper than " + std::to_string(ContentBundle::kMaxJsonDepth) + " levels at byte " +
                         std::to_string(firstByte + i));
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
}

// Checks the fixed header and the checksum; returns the payload and gives the format version.
std::string_view Unframe(std::string_view bytes, const std::string& origin, std::uint32_t& version) {
  const std::size_t header = ContentBundle::kHeaderSize;
  if (bytes.size() < header)
    Fail(origin, "too short to be a content bundle (" + std::to_string(bytes.size()) + " bytes, the header alone is " +
                     std::to_string(header) + ")");
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) Fail(origin, "not a content bundle (bad magic)");
  version = ReadU32(bytes, 8);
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

// A payload of format 4 on: the JSON document's length (4 bytes), the document, then the data
// section, which holds bytes the document refers to by offset and length.
struct Payload {
  std::string_view json;
  std::string_view data;
  std::size_t jsonAt = ContentBundle::kHeaderSize;  // the document's first byte in the file
};

Payload SplitPayload(std::string_view payload, std::uint32_t version, const std::string& origin) {
  if (version < ContentBundle::kDataSectionFormat) return {payload, {}, ContentBundle::kHeaderSize};
  if (payload.size() < 4)
    Fail(origin, "payload of " + std::to_string(payload.size()) + " bytes is too short for its JSON length (4 bytes)");
  const std::uint32_t length = ReadU32(payload, 0);
  if (length > payload.size() - 4)
    Fail(origin, "the JSON length is " + std::to_string(length) + " bytes, the payload holds " + std::to_string(payload.size() - 4) +
                     " after it");
  return {payload.substr(4, length), payload.substr(4 + length), ContentBundle::kHeaderSize + 4};
}

json ParsePayload(const Payload& payload, const std::string& origin) {
  CheckNesting(payload.json, origin, payload.jsonAt);
  try {
    return ParseStrictJson(payload.json, origin, payload.jsonAt);
  } catch (const FieldError& e) {
    Fail(origin, e.fault);
  }
}

// Sprite files are looked up under the built-in assets folder; a pack must not reach outside it.
void CheckRelativeFile(FieldReader& r, const std::string& file) {
  if (file.empty()) r.Fail("file", "must not be empty");
  if (file.front() == '/') r.Fail("file", "must be a relative path, not '" + Excerpt(file) + "'");
  if (file.find('\\') != std::string::npos ||
      std::any_of(file.begin(), file.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
    r.Fail("file", "must use '/' between folders and hold no control bytes");
  std::size_t start = 0;
  while (start <= file.size()) {
    std::size_t end = file.find('/', start);
    if (end == std::string::npos) end = file.size();
    if (std::string_view(file).substr(start, end - start) == "..") r.Fail("file", "must not climb out with '..': '" + Excerpt(file) + "'");
    start = end + 1;
  }
}

// The picture's bytes: base64 text in the JSON (format 2 on), or a stretch of the data section
// (format 4 on), which costs no decoding and keeps megabytes of text out of the parse.
std::optional<std::string> PictureBytes(FieldReader& r, std::string_view data, std::uint32_t version, std::string& fault) {
  const JsonView png = r.Require("png");
  if (png.is_string()) return Base64::Decode(r.Text("png"), fault);
  if (!png.is_object()) r.Fail("png", "must be base64 text or a reference {offset, length} into the data section");
  if (version < ContentBundle::kDataSectionFormat)
    r.Fail("png", "a picture in the data section needs format " + std::to_string(ContentBundle::kDataSectionFormat) +
                      "; this file says format " + std::to_string(version));
  FieldReader at = r.Object("png");
  const auto offset = static_cast<std::size_t>(at.Int("offset", 0, INT_MAX));
  const auto length = static_cast<std::size_t>(at.Int("length", 1, INT_MAX));
  at.Finish();
  if (offset > data.size() || length > data.size() - offset)
    r.Fail("png", "bytes " + std::to_string(offset) + " to " + std::to_string(offset + length) + " are outside the data section (" +
                      std::to_string(data.size()) + " bytes)");
  return std::string(data.substr(offset, length));
}

// The picture a sprite carries: a whole, sound PNG file of the sprite's declared size.
std::shared_ptr<const std::string> ReadPicture(FieldReader& r, const Sprite& s, std::string_view data, std::uint32_t version) {
  std::string fault;
  auto bytes = PictureBytes(r, data, version, fault);
  if (!bytes) r.Fail("png", fault);
  auto info = PngFile::Check(*bytes, fault);
  if (!info) r.Fail("png", fault);
  if (info->width != s.width || info->height != s.height)
    r.Fail("png", "the picture is " + std::to_string(info->width) + "x" + std::to_string(info->height) + " pixels, the sprite " +
                      std::to_string(s.width) + "x" + std::to_string(s.height));
  return std::make_shared<const std::string>(std::move(*bytes));
}

std::shared_ptr<const Sprite> ReadSprite(JsonView fields, const std::string& name, const std::string& origin, std::string_view data,
                                         std::uint32_t version) {
  FieldReader r(fields, origin);
  Sprite s;
  s.name = name;
  s.width = static_cast<int>(r.Int("width", 1, INT_MAX));
  s.height = static_cast<int>(r.Int("height", 1, INT_MAX));
  // Colour channels are fractions; a 0..255 value here is a tool writing the wrong scale.
  if (r.Has("color")) {
    auto c = r.Numbers<4>("color", 0, 1);
    s.color = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), static_cast<float>(c[3])};
  }
  if (r.Has("file")) {
    s.file = r.Text("file");
    CheckRelativeFile(r, s.file);
  }
  // Format 1 had no pictures inside the pack; a version-1 file that holds one was not written by a
  // version-1 writer, so it is refused like any field that format does not have.
  if (r.Has("png") && version < 2) r.Fail("png", "needs format 2; this file says format " + std::to_string(version));
  if (r.Has("png")) {
    if (r.Has("file")) r.Fail("png", "a sprite has its picture in the pack or in a file, not both");
    s.png = ReadPicture(r, s, data, version);
  }
  r.Finish();
  return std::make_shared<const Sprite>(std::move(s));
}

// `data` is the read's own document, which nothing reads after the template: a tree's components'
// fields are taken over rather than copied, a parsed document's are views of it.
std::shared_ptr<const ObjectTemplate> ReadTemplate(JsonView data, const std::string& origin) {
  ObjectTemplate t = data.document() ? TemplateFromView(data, origin) : TemplateFromJson(std::move(const_cast<json&>(data.json())), origin);
  ComponentRegistry::ValidateTemplate(t);
  return std::make_shared<const ObjectTemplate>(std::move(t));
}

std::string ReadName(FieldReader& entry) {
  std::string name = entry.Text("name");
  if (name.empty()) entry.Fail("name", "must not be empty");
  if (name.size() > ContentBundle::kMaxNameLength)
    entry.Fail("name", "is longer than " + std::to_string(ContentBundle::kMaxNameLength) + " bytes");
  return name;
}

// One entry of the asset list, up to its data: `name` is set as soon as it is read, so that a fault
// of the entry's other fields can name the asset.
JsonView ReadEntry(FieldReader& entry, std::uint32_t version, std::string& name, std::string& kind) {
  name = ReadName(entry);
  kind = entry.Text("kind");
  if (!IsBuiltInKind(kind) && !Kinds().count(kind)) entry.Fail("kind", "unknown kind '" + Excerpt(kind) + "'");
  if (IsBuiltInKind(kind) && version < FormatOfKind(kind))
    entry.Fail("kind", "'" + kind + "' needs format " + std::to_string(FormatOfKind(kind)) + "; this file says format " + std::to_string(version));
  return entry.Require("data");
}

struct ReadValue {
  std::type_index type;
  std::shared_ptr<const void> value;
};

// An asset of a built-in kind. Touches nothing but its arguments and the (by then fixed) component
// and signal tables, so that entries can be read on several threads at once.
ReadValue ReadBuiltIn(const std::string& kind, JsonView data, const std::string& name, const std::string& origin,
                      std::string_view dataSection, std::uint32_t version) {
  if (kind == "template") return {typeid(ObjectTemplate), ReadTemplate(data, origin)};
  if (kind == "sprite") return {typeid(Sprite), ReadSprite(data, name, origin, dataSection, version)};
  return {typeid(Mesh), std::make_shared<const Mesh>(MeshFromJson(data, name, origin))};
}

// Runs one asset's reader, turning whatever it throws into a fault of that asset.
template <class Read>
auto InAsset(const std::string& origin, const std::string& asset, Read read) {
  try {
    return read();
  } catch (const BundleError&) {
    throw;
  } catch (const FieldError& e) {
    throw BundleError(origin, Shown(asset), PartOrDash(e.field), e.fault);
  } catch (const std::exception& e) {
    // A reader that trusted a shape it did not check; still the content's fault, never a crash.
    throw BundleError(origin, Shown(asset), "-", e.what());
  }
}

}  // namespace

// Every start checks megabytes of packs and their pictures: a byte-at-a-time table walk was a tenth
// of the start, and zlib's own CRC still a tenth of a pack's read; libdeflate's folds the bytes with
// the CPU's carry-less multiply, several times faster (the same checksum).
std::uint32_t ContentBundle::Crc32(std::string_view bytes) { return libdeflate_crc32(0, bytes.data(), bytes.size()); }

std::shared_ptr<ContentBundle> ContentBundle::Read(std::string_view bytes, const std::string& origin) {
  const auto threads = static_cast<unsigned>(std::min<std::size_t>(WorkerPool::Shared().size() + 1, kMaxReadThreads));
  return detail::ReadOnThreads(bytes, origin, threads);
}

namespace detail {

std::shared_ptr<ContentBundle> ReadOnThreads(std::string_view bytes, const std::string& origin, unsigned threads, unsigned* used) {
  if (used) *used = 1;
  std::uint32_t version = 0;
  const std::string_view framed = Unframe(bytes, origin, version);
  const Payload payload = SplitPayload(framed, version, origin);
  // On one thread, a document the fast parser takes whole is as sound as the checks below would
  // find it (its nesting too), so they are left to the documents it leaves out, which they judge.
  std::shared_ptr<const JsonDocument> sound;
  // The document is followed by the data section (its pictures) and no more: what the parser may
  // read past it without copying it.
  const std::size_t after = static_cast<std::size_t>(bytes.data() + bytes.size() - (payload.json.data() + payload.json.size()));
  if (threads <= 1) sound = JsonDocument::Parse(payload.json, ContentBundle::kMaxJsonDepth, after);
  if (!sound) CheckNesting(payload.json, origin, payload.jsonAt);
  if (auto entries = sound || threads <= 1 ? std::nullopt : FindAssetListEntries(payload.json)) {
    const std::size_t split = std::min<std::size_t>(threads, entries->size() / ContentBundle::kMinEntriesPerThread);
    if (split > 1) {
      // Whatever goes wrong here is read again below, whole, for the refusal (its message, its byte
      // offsets, which of several faults comes first) to be the one the file has always had.
      try {
        auto bundle = std::make_shared<ContentBundle>();
        bundle->ReadEntriesSplit(*entries, static_cast<unsigned>(split), payload.data, origin, version);
        if (used) *used = static_cast<unsigned>(split);
        return bundle;
      } catch (...) {
      }
    }
  }
  if (!sound && threads > 1) sound = JsonDocument::Parse(payload.json, ContentBundle::kMaxJsonDepth, after);
  auto bundle = std::make_shared<ContentBundle>();
  if (sound) {
    bundle->ReadAssets(sound->root(), payload.data, origin, version);
    return bundle;
  }
  // What the fast parser leaves out: refused here, where the strict parser says why, or (the few
  // sound texts it does not take) read as a tree.
  json doc = ParsePayload(payload, origin);
  bundle->ReadAssets(doc, payload.data, origin, version);
  return bundle;
}

}  // namespace detail

void ContentBundle::ReadAssets(JsonView payload, std::string_view dataSection, const std::string& origin, std::uint32_t version) {
  // Every entry's name and kind first, so a reader of a registered kind can look up any template
  // or sprite of the bundle, wherever it stands in the file.
  std::vector<JsonView> data;
  std::string name;  // of the entry being read, once known
  try {
    FieldReader top(payload, origin);
    top.Objects("assets", [&](FieldReader& entry, std::size_t) {
      name.clear();
      std::string kind;
      const JsonView assetData = ReadEntry(entry, version, name, kind);
      if (!AddEntry(name, kind)) entry.Fail("name", "duplicate asset name '" + Shown(name) + "'");
      data.push_back(assetData);
    });
    name.clear();
    top.Finish();
  } catch (const FieldError& e) {
    throw BundleError(origin, name.empty() ? "-" : Shown(name), PartOrDash(e.field), e.fault);
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!IsBuiltInKind(e.kind)) continue;
    // The document is this read's own (the reader hands out const views of it), and a built-in
    // asset's data is read once.
    auto read = InAsset(origin, e.name, [&] { return ReadBuiltIn(e.kind, data[i], e.name, origin, dataSection, version); });
    e.type = read.type;
    e.value = std::move(read.value);
  }
  KeepBuiltInTables();
  ReadRegisteredKinds(data, origin);
}

void ContentBundle::ReadEntriesSplit(const std::vector<std::string_view>& texts, unsigned threads, std::string_view dataSection,
                                     const std::string& origin, std::uint32_t version) {
  // What a worker makes of one entry. A registered kind's data stays parsed for its reader, which
  // looks up the bundle and so runs afterwards, here.
  struct Piece {
    std::string name, kind;
    std::type_index type = typeid(void);
    std::shared_ptr<const void> value;
    std::shared_ptr<const JsonDocument> doc;  // the entry's, for a registered kind's reader
  };
  std::vector<Piece> pieces(texts.size());
  std::atomic<bool> failed = false;
  // Each entry's DOM is dropped on the worker as soon as its asset is read: destroying the DOM of the
  // whole document had been a fifth of the read.
  auto readEntry = [&](std::size_t i) {
    Piece& p = pieces[i];
    // The entry sits two levels down in the document ({"assets": [...]}).
    std::shared_ptr<const JsonDocument> entryDoc = JsonDocument::Parse(texts[i], ContentBundle::kMaxJsonDepth - 2);
    if (!entryDoc) throw ContentError("an entry the fast parser leaves out");
    FieldReader entry(entryDoc->root(), origin, "assets[" + std::to_string(i) + "]");
    const JsonView data = ReadEntry(entry, version, p.name, p.kind);
    entry.Finish();
    if (!IsBuiltInKind(p.kind)) {
      p.doc = std::move(entryDoc);
      return;
    }
    ReadValue read = ReadBuiltIn(p.kind, data, p.name, origin, dataSection, version);
    p.type = read.type;
    p.value = std::move(read.value);
  };
  // Each thread takes the next entry not yet taken: entries differ a hundredfold in cost (a template
  // against a sprite), so fixed runs of the list left one thread working long after the others.
  // Every result has its own slot, so the order is the file's whatever thread read what.
  std::atomic<std::size_t> next = 0;
  auto readEntries = [&] {
    try {
      for (std::size_t i = 0; !failed && (i = next++) < texts.size();) readEntry(i);
    } catch (...) {
      failed = true;  // the caller reads the file again, whole, for the refusal
    }
  };
  // The pool's threads are already waiting (a thread started now, at a busy start, can wait
  // milliseconds before it first runs); ForEach returns once every taker is done, and the calling
  // thread takes entries too, so a read on a pool worker (the read ahead) finishes as well.
  WorkerPool::Shared().ForEach(threads, [&](std::size_t) { readEntries(); });
  // The entries' documents were built and dropped in the workers' own heaps, where the freed pages
  // stayed: over thousands of level loads they made the process a few megabytes larger for every
  // thousand. Handing them back costs a fraction of a read.
  malloc_trim(0);
  if (failed) throw ContentError("the split read failed");

  std::vector<JsonView> data;
  const json none;
  for (Piece& p : pieces) {
    if (!AddEntry(p.name, p.kind)) throw ContentError("duplicate asset name");
    Entry& e = entries_.back();
    e.type = p.type;
    e.value = std::move(p.value);
    data.push_back(p.doc ? *p.doc->root().Find("data") : JsonView(none));
  }
  KeepBuiltInTables();
  ReadRegisteredKinds(data, origin);
}

bool ContentBundle::AddEntry(const std::string& name, const std::string& kind) {
  if (!index_.emplace(name, entries_.size()).second) return false;
  entries_.push_back({name, kind, typeid(void), nullptr});
  return true;
}

void ContentBundle::KeepBuiltInTables() {
  auto sprites = std::make_shared<SpriteTable>();
  auto meshes = std::make_shared<MeshTable>();
  for (const Entry& e : entries_) {
    if (e.kind == "sprite") (*sprites)[e.name] = std::static_pointer_cast<const Sprite>(e.value);
    if (e.kind == "mesh") (*meshes)[e.name] = std::static_pointer_cast<const Mesh>(e.value);
  }
  sprites_ = sprites;
  meshes_ = meshes;
}

void ContentBundle::ReadRegisteredKinds(const std::vector<JsonView>& data, const std::string& origin) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (IsBuiltInKind(e.kind)) continue;
    std::string where = origin + ": " + e.kind + " '" + e.name + "'";
    const KindEntry& kind = Kinds().at(e.kind);
    reading_ = e.name;
    e.value = InAsset(origin, e.name, [&] { return kind.reader(data[i], *this, where); });
    reading_.clear();
    if (!e.value) throw BundleError(origin, Shown(e.name), "-", "could not be read");
    e.type = kind.type;
  }
}

std::string ContentBundle::Write(const std::vector<BundleAsset>& assets) {
  std::string document = "{\"assets\":[";
  std::string data;
  try {
    for (std::size_t i = 0; i < assets.size(); ++i) {
      auto& a = assets[i];
      const json* fields = &a.data;
      json withPicture;
      if (!a.png.empty()) {
        if (a.kind != "sprite") throw ContentError("content bundle: '" + Excerpt(a.name) + "' is a " + Excerpt(a.kind) + ", only a sprite has a picture");
        if (!a.data.is_object() || a.data.contains("png"))
          throw ContentError("content bundle: sprite '" + Excerpt(a.name) + "' has its picture twice (bytes and a \"png\" field)");
        withPicture = a.data;
        withPicture["png"] = {{"offset", data.size()}, {"length", a.png.size()}};
        data += a.png;
        fields = &withPicture;
      }
      if (i) document += ',';
      document += "{\"name\":" + json(a.name).dump(-1, ' ', false, json::error_handler_t::strict) +
                  ",\"kind\":" + json(a.kind).dump(-1, ' ', false, json::error_handler_t::strict) +
                  ",\"data\":" + fields->dump(-1, ' ', false, json::error_handler_t::strict) + "}";
    }
  } catch (const json::type_error& e) {
    throw ContentError(std::string("content bundle: a text is not UTF-8: ") + e.what());
  }
  document += "]}";
  const std::size_t size = 4 + document.size() + data.size();
  if (size > kMaxPayload) throw ContentError("content bundle: payload of " + std::to_string(size) + " bytes is over the limit of 256 MiB");
  std::string payload;
  payload.reserve(size);
  AppendU32(payload, static_cast<std::uint32_t>(document.size()));
  payload += document;
  payload += data;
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

ContentBundle::MeshLookup ContentBundle::MeshFinder() const {
  return [table = meshes_](const std::string& name) -> MeshRef {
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
  meshes_ = std::make_shared<const MeshTable>();
  loaded_ = false;
}

void ContentBundle::RegisterKind(const std::string& kind, std::type_index type, KindReader reader) {
  if (IsBuiltInKind(kind) || !reader) return;
  Kinds().insert_or_assign(kind, KindEntry{type, std::move(reader)});
}

}  // namespace engine

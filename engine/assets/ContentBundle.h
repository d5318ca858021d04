#pragma once
// A content bundle (level pack): one file of named assets, read and checked as a whole before any
// of it is used. The byte layout, the versioning rule and the JSON shapes are in docs/content-bundle.md.
//
// Kinds: "template" (a scene template, see TemplateJson.h), "sprite" and "mesh" (a skinned mesh, see
// MeshJson.h; format 3 on) are built in; game code adds its own kinds (the level asset) with
// RegisterKind before reading. Every reader runs inside Read, so a bundle that Read returns holds
// only assets that passed their checks. Files of every format up to kFormatVersion are read.
//
// Every refusal is a BundleError whose text is "<file>: <asset>: <field>: <what>": the origin given
// to Read, the asset's name, the field's path inside the asset's data ("stages[1].pdFail"), and what
// is wrong; "-" stands for a part the fault is not in (a bad header has neither asset nor field).
//
// Assets are shared and immutable: an asset taken from a bundle stays valid after Unload, and after
// the bundle itself is gone.
//
// Threads. Read may be called on any thread (a WorkerPool worker too), and returns or throws only
// once all its work is done. A large enough file whose document has the writer's shape has its
// entries parsed and its built-in kinds read (templates with their component validators, sprites
// with their pictures, meshes) on up to kMaxReadThreads threads at once: the calling one and the
// free workers of WorkerPool::Shared(); the duplicate-name check,
// the tables and the registered kinds' readers then run on the calling thread, in file order. Any
// fault on that way is thrown away and the file read again on the calling thread alone, so the
// refusal is exactly the one a read on one thread gives. So the kind table (a plain static), the
// component registry and the signal registry must be complete before a Read starts and not change
// while one runs, and every component validator must be safe to call on several threads at once (a
// function of its fields alone, as the engine's and the game's are).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/assets/SkinnedMesh.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/base/ContentError.h"
#include "engine/base/JsonView.h"

namespace engine {

struct BundleError : ContentError {
  BundleError(std::string file, std::string asset, std::string field, std::string fault);
  std::string file;
  std::string asset;  // "-" when the fault is not inside one asset
  std::string field;  // "-" when it is not in one field
  std::string fault;
};

struct BundleAsset {
  std::string name;
  std::string kind;
  nlohmann::json data;
  // A sprite's picture (a whole PNG file), written to the bundle's data section with a reference in
  // `data`, not as text inside the JSON. Empty for every other asset.
  std::string png = {};
};

class ContentBundle;

namespace detail {
// Read, with at most `threads` threads (1: on the calling thread alone, the way every file the split
// read does not take is read). `used`, when given, is set to the threads the read was done on: 1
// unless the split read was taken and succeeded. For tests and benchmarks that compare the two.
std::shared_ptr<ContentBundle> ReadOnThreads(std::string_view bytes, const std::string& origin, unsigned threads,
                                             unsigned* used = nullptr);
}  // namespace detail

class ContentBundle {
 public:
  // 2: a sprite may carry its picture's PNG bytes ("png"). 3: skinned meshes (the "mesh" kind) and
  // the components that show them. 4: a data section after the JSON, which the pictures' bytes
  // stand in, referenced from their sprites. Files of every earlier format are still read.
  static constexpr std::uint32_t kFormatVersion = 4;
  // The format that has the data section.
  static constexpr std::uint32_t kDataSectionFormat = 4;
  static constexpr std::size_t kHeaderSize = 20;
  static constexpr std::uint32_t kMaxPayload = 256u << 20;
  static constexpr std::size_t kMaxNameLength = 200;
  // JSON nesting the reader accepts; room for templates of kMaxTemplateDepth and their timelines.
  static constexpr int kMaxJsonDepth = 256;
  // Threads a read uses at most (fewer on a machine with fewer cores), and the fewest entries worth
  // a thread of their own: starting one costs about what reading a few small assets does.
  static constexpr unsigned kMaxReadThreads = 4;
  static constexpr std::size_t kMinEntriesPerThread = 8;

  using SpriteLookup = std::function<SpriteRef(const std::string&)>;
  using MeshLookup = std::function<MeshRef(const std::string&)>;

  // Parses and checks a whole bundle; throws BundleError saying what and where (origin = file or url).
  static std::shared_ptr<ContentBundle> Read(std::string_view bytes, const std::string& origin);
  // The file for these assets, in this order. Does not check them (Read does): a tool writes, then
  // reads back what it wrote. Throws ContentError only for a text that is not UTF-8, a payload over
  // kMaxPayload, or picture bytes given for an asset that is not a sprite or that names its own.
  static std::string Write(const std::vector<BundleAsset>& assets);
  // CRC-32 as zlib computes it (IEEE 802.3, reflected, initial and final value all ones).
  static std::uint32_t Crc32(std::string_view bytes);

  // Null when absent, of another kind, or unloaded.
  template <class T>
  std::shared_ptr<const T> LoadAsset(const std::string& name) const {
    const Entry* e = FindEntry(name);
    if (!e || !e->value || e->type != std::type_index(typeid(T))) return nullptr;
    return std::static_pointer_cast<const T>(e->value);
  }
  TemplateRef FindTemplate(const std::string& name) const { return LoadAsset<ObjectTemplate>(name); }
  SpriteRef FindSprite(const std::string& name) const { return LoadAsset<Sprite>(name); }
  MeshRef FindMesh(const std::string& name) const { return LoadAsset<Mesh>(name); }
  // A lookup over this bundle's sprites that keeps only the sprite table alive, not the bundle: what
  // a level keeps so its templates can still find their pictures after the bundle is unloaded.
  SpriteLookup SpriteFinder() const;
  // The same over this bundle's meshes.
  MeshLookup MeshFinder() const;
  std::vector<std::string> AssetNames() const;  // in file order; empty once unloaded
  std::string KindOf(const std::string& name) const;  // "" if absent or unloaded
  // While a KindReader runs: the name of the asset it reads (the reader's arguments do not carry
  // it). Empty otherwise.
  const std::string& AssetBeingRead() const { return reading_; }

  // Drops this bundle's assets; assets already taken stay alive (shared_ptr).
  void Unload();
  bool IsLoaded() const { return loaded_; }

  // Game code registers the kinds it owns (the level asset). The reader runs at Read time, after
  // templates and sprites of the bundle are parsed, so it can resolve references by name. It throws
  // FieldError naming the field inside `data` (its origin is not used: Read names the file and the
  // asset), or any other exception for a fault of the asset as a whole; a null result is refused.
  // `where` names the asset for messages of the reader's own ("<origin>: level 'Level 3'").
  // Registering a kind again replaces its reader; the built-in kinds cannot be replaced.
  using KindReader = std::function<std::shared_ptr<const void>(JsonView data, const ContentBundle& bundle,
                                                               const std::string& where)>;
  static void RegisterKind(const std::string& kind, std::type_index type, KindReader reader);

 private:
  struct Entry {
    std::string name;
    std::string kind;
    std::type_index type = typeid(void);
    std::shared_ptr<const void> value;
  };
  using SpriteTable = std::map<std::string, SpriteRef>;
  using MeshTable = std::map<std::string, MeshRef>;

  friend std::shared_ptr<ContentBundle> detail::ReadOnThreads(std::string_view, const std::string&, unsigned, unsigned*);

  const Entry* FindEntry(const std::string& name) const;
  void ReadAssets(JsonView payload, std::string_view dataSection, const std::string& origin, std::uint32_t version);
  // The same from the entries' texts, on `threads` threads; throws at the first fault, whatever it
  // is, without saying more (the caller reads the file again for the refusal).
  void ReadEntriesSplit(const std::vector<std::string_view>& texts, unsigned threads, std::string_view dataSection,
                        const std::string& origin, std::uint32_t version);
  bool AddEntry(const std::string& name, const std::string& kind);  // false for a name taken
  void KeepBuiltInTables();
  void ReadRegisteredKinds(const std::vector<JsonView>& data, const std::string& origin);

  std::vector<Entry> entries_;
  std::map<std::string, std::size_t> index_;
  std::shared_ptr<const SpriteTable> sprites_ = std::make_shared<const SpriteTable>();
  std::shared_ptr<const MeshTable> meshes_ = std::make_shared<const MeshTable>();
  std::string reading_;
  bool loaded_ = true;
};

}  // namespace engine

#pragma once
// FieldReader: the one way the code reads fields out of a JSON document it was given (the game's
// configuration, device profiles, content bundles, templates, timelines, level assets).
//
// A reader wraps one JSON object (a view: of an nlohmann tree, or of a parsed JsonDocument, which
// the level packs are read from without building a tree) and the name of where it came from (the origin: a file, or a file
// and an asset). Every read names its field; a missing, mistyped or out-of-range field throws
// FieldError, whose message has the form `<origin>: field '<path>': <fault>`, where the path runs
// from the document's top (`LevelPackInfos[0].id`). Reads record the fields they saw, and Finish()
// refuses whatever the code never asked for, so a misspelt key is an error instead of a silent
// default. Numbers are range-checked against the type they land in, and whole-number fields take
// any JSON number with no fraction (64 and 64.0 alike). Messages never echo more than a short piece
// of the offending text.
//
// ParseStrictJson() reads a whole document as RFC 8259 says and nothing looser: no byte-order mark,
// no NUL byte, nothing after the document, no key twice in one object. Byte offsets in its messages
// count from 0; a document that sits inside a larger file gives its first byte's offset so that the
// message points into the file.
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/JsonView.h"

namespace engine {

struct FieldError : std::runtime_error {
  FieldError(std::string origin, std::string field, std::string fault);
  std::string origin;  // the file (and asset) the document came from
  std::string field;   // the path of the field from the document's top; empty for the whole document
  std::string fault;   // what is wrong, and what would be accepted
};

// Parses `text` strictly; throws FieldError (field empty) with the byte offset of the fault, counted
// from `firstByte` (where the text starts in its file).
nlohmann::json ParseStrictJson(std::string_view text, const std::string& origin, std::size_t firstByte = 0);
// The document ParseStrictJson gives for `text`, read by a parser several times faster, or nothing
// for any text that is not plainly sound: not JSON, a byte-order mark or a NUL byte, a key twice in
// one object, arrays and objects nested deeper than `maxDepth`, a whole number beyond 64 bits, a
// number too large for a double. The caller then parses it strictly, for the refusal and its offset
// (or, for the few sound texts it leaves out, the document).
std::optional<nlohmann::json> ParseJsonFast(std::string_view text, int maxDepth);

// A piece of outside text short enough for a message: at most `max` bytes, control bytes escaped.
std::string Excerpt(std::string_view text, std::size_t max = 40);
// A name that stays one file inside a folder: [A-Za-z0-9._-]+, not starting with '.'.
bool IsPlainFileName(std::string_view name);

class FieldReader {
 public:
  // Throws FieldError when `object` is not a JSON object.
  FieldReader(JsonView object, std::string origin, std::string path = "");

  bool Has(std::string_view key) const;
  // The raw value of a field that must be there (marks it as read).
  JsonView Require(std::string_view key);

  long long Int(std::string_view key, long long min, long long max);
  long long Int(std::string_view key, long long def, long long min, long long max);
  double Number(std::string_view key, double min, double max);
  double Number(std::string_view key, double def, double min, double max);
  // A finite number that fits a float.
  float Float(std::string_view key);
  float Float(std::string_view key, float def);
  // A list of exactly `count` numbers, each from min to max (a vector, a colour).
  std::vector<double> Numbers(std::string_view key, std::size_t count, double min, double max);
  // The same, without a vector: a pack's templates hold tens of thousands of such lists.
  template <std::size_t N>
  std::array<double, N> Numbers(std::string_view key, double min, double max) {
    std::array<double, N> out;
    NumbersInto(key, out.data(), N, min, max);
    return out;
  }
  bool Bool(std::string_view key);
  bool Bool(std::string_view key, bool def);
  std::string Text(std::string_view key);
  std::string Text(std::string_view key, const std::string& def);

  // How many items the list `key` holds (0 when it is absent or no list), to make room before
  // reading them; asks nothing of the field's type (List does).
  std::size_t CountOf(std::string_view key);

  // A nested object, read with its own reader (finished by the caller).
  FieldReader Object(std::string_view key);
  // A list; `each` is called with the element and its path ("key[3]"). Templates rather than
  // std::function: a pack holds tens of thousands of lists, and wrapping each callback (and the
  // one Objects adds) cost an allocation and an indirect call per list.
  template <class Each>
  void List(std::string_view key, Each&& each) {
    const JsonView v = ListAt(key);
    // One path string for every element, rewritten in place: a pack's lists hold tens of thousands.
    std::string path = PathOf(key, 8);
    path += '[';
    const std::size_t stem = path.size();
    std::size_t i = 0;
    v.ForEachItem([&](JsonView item) {
      path.resize(stem);
      AppendIndex(path, i++);
      path += ']';
      each(item, static_cast<const std::string&>(path));
    });
  }
  // A list of objects, each read with its own reader, finished after `each` returns. The reader
  // (and any copy of it) is for that call only: its path is the list's, rewritten for each element.
  template <class Each>
  void Objects(std::string_view key, Each&& each) {
    std::size_t index = 0;
    List(key, [&](JsonView element, const std::string& path) {
      FieldReader r(element, origin_, &path);
      each(r, index++);
      r.Finish();
    });
  }

  // Refuses every field that was never read: "unknown field 'txet'".
  void Finish() const;

  [[noreturn]] void Fail(std::string_view key, const std::string& fault) const;
  std::string PathOf(std::string_view key, std::size_t room = 0) const {
    const std::string& stem = this->path();
    std::string path;
    path.reserve(stem.size() + 1 + key.size() + room);
    path += stem;
    if (!path.empty()) path += '.';
    return path.append(key);
  }
  const std::string& origin() const { return *origin_; }
  const std::string& path() const { return borrowedPath_ ? *borrowedPath_ : path_; }
  JsonView view() const { return object_; }
  // The object as a tree (for a document's view, a copy kept with the document).
  const nlohmann::json& value() const { return object_.json(); }

  // Helpers for values that are not fields of an object (list elements): same rules, same messages.
  static long long WholeNumber(JsonView v, long long min, long long max, const std::string& origin,
                               const std::string& path);
  static double RangedNumber(JsonView v, double min, double max, const std::string& origin,
                             const std::string& path);
  // "12": an index as a path shows it, without a string of its own.
  static void AppendIndex(std::string& path, std::size_t index);

 private:
  // The list a field must hold (marks it as read); throws when it is not a list.
  JsonView ListAt(std::string_view key);
  void NumbersInto(std::string_view key, double* out, std::size_t count, double min, double max);
  // The member `key`, marked as read when `mark`; none when absent.
  std::optional<JsonView> Member(std::string_view key, bool mark);
  // A reader for a nested object: the same origin, shared rather than copied.
  FieldReader(JsonView object, std::shared_ptr<const std::string> origin, std::string path);
  // The same with the path of a list's element, kept where the list keeps it.
  FieldReader(JsonView object, std::shared_ptr<const std::string> origin, const std::string* path);
  void ListMembers();

  JsonView object_;
  std::shared_ptr<const std::string> origin_;
  std::string path_;
  const std::string* borrowedPath_ = nullptr;
  // The keys read, as the members' identities (JsonView::Find): most objects have a handful of
  // fields, and a set of copied keys was a good part of reading a pack.
  std::vector<const void*> read_;
  // A document's object of up to kListed members has them listed here once, with whether each was
  // read: every field asked for is then a look through a few keys, with nothing allocated.
  static constexpr std::size_t kListed = 16;
  struct Listed {
    std::string_view key;
    std::uint32_t at;  // the value's place in the document
    bool read;
  };
  std::array<Listed, kListed> listed_;
  std::uint32_t listedCount_ = 0;
  bool isListed_ = false;
  // The member Has last found, and where its key was (a literal, mostly): the read that follows a
  // Has of the same key takes it after one comparison instead of a look through the members.
  mutable const char* hadKey_ = nullptr;
  mutable std::uint32_t hadAt_ = 0;
};

}  // namespace engine

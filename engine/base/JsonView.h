#pragma once
// JsonView: a read-only look at one JSON value, wherever the document lives: in an nlohmann tree
// (the configuration, documents built in code) or in a JsonDocument, the parser's own compact form
// that the level packs are read from. Readers (FieldReader and what is built on it) take a view, so
// one reader serves both and gives the same answers and the same refusals for the same text.
//
// A JsonDocument is simdjson's tape, copied out of the parser to its exact size: one 64-bit word per
// value (two for a number), the strings beside it. Reading it builds nothing: a pack's megabytes of
// timelines were an nlohmann tree of hundreds of thousands of nodes, whose building and freeing
// alone cost several parses. A document is immutable and may be read on many threads at once; views
// into it stay valid while the document lives (hold it by its shared_ptr).
//
// The value types are nlohmann's: a whole number from 0 up is unsigned, a negative one signed (only
// "-0" is an unsigned 0 here, the same number to every reader of it), one with a fraction or an
// exponent a double. Objects are walked in the order of the text (an nlohmann object's members are
// in key order; readers that report "the first" of several members sort for it).
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class JsonDocument;

class JsonView {
 public:
  JsonView(const nlohmann::json& j) : json_(&j) {}  // NOLINT: a tree's value is a view of itself
  JsonView(const JsonDocument& doc, std::uint32_t at) : doc_(&doc), at_(at) {}

  bool is_object() const { return dom() ? Type() == '{' : json_->is_object(); }
  bool is_array() const { return dom() ? Type() == '[' : json_->is_array(); }
  bool is_string() const { return dom() ? Type() == '"' : json_->is_string(); }
  bool is_boolean() const { return dom() ? (Type() == 't' || Type() == 'f') : json_->is_boolean(); }
  bool is_null() const { return dom() ? Type() == 'n' : json_->is_null(); }
  bool is_number() const { return dom() ? IsNumberType(Type()) : json_->is_number(); }
  bool is_number_integer() const { return dom() ? (Type() == 'l' || Type() == 'u') : json_->is_number_integer(); }
  bool is_number_unsigned() const {
    return dom() ? (Type() == 'u' || (Type() == 'l' && Int64() >= 0)) : json_->is_number_unsigned();
  }
  bool is_number_float() const { return dom() ? Type() == 'd' : json_->is_number_float(); }

  // Members of an object, items of an array; 1 for any other value but null (as nlohmann counts).
  std::size_t size() const;
  bool empty() const { return size() == 0; }

  // Only for a value of the type named (check first).
  std::string_view String() const;
  bool Bool() const { return dom() ? Type() == 't' : json_->get<bool>(); }
  double Double() const;
  std::uint64_t Unsigned() const;  // is_number_unsigned()
  std::int64_t Signed() const;     // is_number_integer() and not unsigned
  // nlohmann's spelling, for readers written against a tree.
  template <class T>
  T get() const;

  // The item at `index` of an array (walks the items before it: for pairs and short lists).
  JsonView operator[](std::size_t index) const;
  // The member `key` of an object; `id`, when given, is set to the member's identity (the same
  // for the same member on every call, different for every other member of the document).
  std::optional<JsonView> Find(std::string_view key, const void** id = nullptr) const;
  bool contains(std::string_view key) const { return is_object() && Find(key).has_value(); }
  // Each item of an array, in order: each(JsonView).
  template <class Each>
  void ForEachItem(Each&& each) const;
  // Each member of an object, in the order of the text: each(std::string_view key, const void* id, JsonView).
  template <class Each>
  void ForEachMember(Each&& each) const;

  // The value as an nlohmann tree: itself for a tree's value; for a document's, a copy made once
  // and kept as long as the document, for code that still reads trees.
  const nlohmann::json& json() const;
  // A tree of its own, made afresh.
  nlohmann::json Tree() const;
  operator const nlohmann::json&() const { return json(); }  // NOLINT: see json()

  const JsonDocument* document() const { return dom() ? doc_ : nullptr; }
  std::uint32_t index() const { return at_; }

 private:
  friend class JsonDocument;
  bool dom() const { return doc_ != nullptr; }
  static bool IsNumberType(char t) { return t == 'l' || t == 'u' || t == 'd'; }
  char Type() const;
  std::size_t SizeWalked() const;
  std::int64_t Int64() const;
  // The index of the value after this one in its array or object (past a nested value's end).
  std::uint32_t After() const;
  static std::uint32_t After(const std::uint64_t* tape, std::uint32_t at);

  const nlohmann::json* json_ = nullptr;
  const JsonDocument* doc_ = nullptr;
  std::uint32_t at_ = 0;
};

class JsonDocument : public std::enable_shared_from_this<JsonDocument> {
 public:
  // `text` parsed, or nothing for any text that is not plainly sound: not JSON (RFC 8259, UTF-8),
  // a byte-order mark or a NUL byte, a key twice in one object, arrays and objects nested deeper
  // than `maxDepth`, a whole number beyond 64 bits, a number too large for a double. Whoever must
  // say why parses such a text strictly (ParseStrictJson).
  // `readableAfter`: bytes that may be read (never used) past the text's end; with kPadding of
  // them the parser reads the text where it stands instead of copying it first.
  static std::shared_ptr<const JsonDocument> Parse(std::string_view text, int maxDepth, std::size_t readableAfter = 0);
  static constexpr std::size_t kPadding = 64;

  JsonView root() const { return JsonView(*this, 1); }
  // Bytes held (the tape and the strings), for whoever counts memory.
  std::size_t bytes() const { return tapeSize_ * sizeof(std::uint64_t) + stringsSize_; }

 private:
  friend class JsonView;
  JsonDocument() = default;
  std::uint64_t Word(std::uint32_t at) const { return tape_[at]; }
  const nlohmann::json& Converted(std::uint32_t at) const;

  std::unique_ptr<std::uint64_t[]> tape_;
  std::size_t tapeSize_ = 0;
  std::unique_ptr<std::uint8_t[]> strings_;
  std::size_t stringsSize_ = 0;
  mutable std::mutex convertedMutex_;
  mutable std::map<std::uint32_t, std::unique_ptr<nlohmann::json>> converted_;
};

// An owned JSON value: an nlohmann tree, or a value of a document it shares. What a template keeps
// of its components' fields, read with view() (or as a tree with json()).
class JsonValue {
 public:
  JsonValue() : tree_(nlohmann::json::object()) {}
  JsonValue(nlohmann::json tree) : tree_(std::move(tree)) {}  // NOLINT: a tree is a value
  JsonValue(nlohmann::json::initializer_list_t init) : tree_(init) {}
  // A tree of another flavour (an ordered_json), as nlohmann::json takes it.
  template <class Tree, std::enable_if_t<nlohmann::detail::is_basic_json<Tree>::value && !std::is_same_v<Tree, nlohmann::json>, int> = 0>
  JsonValue(const Tree& tree) : tree_(tree) {}  // NOLINT: as the tree converts
  // The value `v` stands for: its document shared when it has one, else a copy of its tree.
  static JsonValue Of(JsonView v);

  JsonView view() const { return doc_ ? JsonView(*doc_, at_) : JsonView(tree_); }
  const nlohmann::json& json() const { return view().json(); }
  bool is_object() const { return view().is_object(); }
  bool contains(std::string_view key) const { return view().contains(key); }
  const nlohmann::json& at(const std::string& key) const { return json().at(key); }

 private:
  nlohmann::json tree_;
  std::shared_ptr<const JsonDocument> doc_;
  std::uint32_t at_ = 0;
};

// ---- inline parts of JsonView ----------------------------------------------------------------

inline std::size_t JsonView::size() const {
  if (dom() && (Type() == '[' || Type() == '{')) {
    const std::size_t count = (doc_->Word(at_) >> 32) & 0xFFFFFF;
    if (count < 0xFFFFFF) return count;
  }
  return SizeWalked();
}

inline JsonView JsonView::operator[](std::size_t index) const {
  if (!dom()) return JsonView((*json_)[index]);
  JsonView item(*doc_, at_ + 1);
  for (std::size_t i = 0; i < index; ++i) item.at_ = item.After();
  return item;
}

inline char JsonView::Type() const { return static_cast<char>(doc_->Word(at_) >> 56); }

inline std::int64_t JsonView::Int64() const {
  const std::uint64_t w = doc_->Word(at_ + 1);
  std::int64_t v;
  std::memcpy(&v, &w, sizeof v);
  return v;
}

inline std::uint32_t JsonView::After() const { return After(doc_->tape_.get(), at_); }

inline std::uint32_t JsonView::After(const std::uint64_t* tape, std::uint32_t at) {
  const std::uint64_t w = tape[at];
  switch (static_cast<char>(w >> 56)) {
    case '{':
    case '[': return static_cast<std::uint32_t>(w);
    case 'l':
    case 'u':
    case 'd': return at + 2;
    default: return at + 1;
  }
}

inline std::string_view JsonView::String() const {
  if (!dom()) return json_->get_ref<const std::string&>();
  const std::uint8_t* s = doc_->strings_.get() + (doc_->Word(at_) & 0x00FFFFFFFFFFFFFFull);
  std::uint32_t length;
  std::memcpy(&length, s, sizeof length);
  return {reinterpret_cast<const char*>(s + sizeof length), length};
}

inline double JsonView::Double() const {
  if (!dom()) return json_->get<double>();
  const std::uint64_t w = doc_->Word(at_ + 1);
  switch (Type()) {
    case 'd': {
      double d;
      std::memcpy(&d, &w, sizeof d);
      return d;
    }
    case 'u': return static_cast<double>(w);
    default: return static_cast<double>(Int64());
  }
}

inline std::uint64_t JsonView::Unsigned() const {
  if (!dom()) return json_->get<std::uint64_t>();
  return Type() == 'u' ? doc_->Word(at_ + 1) : static_cast<std::uint64_t>(Int64());
}

inline std::int64_t JsonView::Signed() const { return dom() ? Int64() : json_->get<std::int64_t>(); }

template <class Each>
void JsonView::ForEachItem(Each&& each) const {
  if (!dom()) {
    for (const nlohmann::json& item : *json_) each(JsonView(item));
    return;
  }
  const std::uint32_t end = static_cast<std::uint32_t>(doc_->Word(at_)) - 1;
  for (JsonView item(*doc_, at_ + 1); item.at_ < end; item.at_ = item.After()) each(item);
}

template <class Each>
void JsonView::ForEachMember(Each&& each) const {
  if (!dom()) {
    for (auto it = json_->begin(); it != json_->end(); ++it)
      each(std::string_view(it.key()), static_cast<const void*>(&it.key()), JsonView(it.value()));
    return;
  }
  const std::uint32_t end = static_cast<std::uint32_t>(doc_->Word(at_)) - 1;
  for (std::uint32_t k = at_ + 1; k < end;) {
    const JsonView key(*doc_, k), value(*doc_, k + 1);
    each(key.String(), static_cast<const void*>(&doc_->tape_[k]), value);
    k = value.After();
  }
}

template <>
inline std::string JsonView::get<std::string>() const { return std::string(String()); }
template <>
inline bool JsonView::get<bool>() const { return Bool(); }
template <>
inline double JsonView::get<double>() const { return Double(); }
template <>
inline float JsonView::get<float>() const { return static_cast<float>(Double()); }
template <>
inline std::uint64_t JsonView::get<std::uint64_t>() const { return is_number_unsigned() ? Unsigned() : static_cast<std::uint64_t>(Signed()); }
template <>
inline std::int64_t JsonView::get<std::int64_t>() const { return is_number_unsigned() ? static_cast<std::int64_t>(Unsigned()) : Signed(); }
template <>
inline long long JsonView::get<long long>() const { return static_cast<long long>(get<std::int64_t>()); }
template <>
inline int JsonView::get<int>() const { return static_cast<int>(get<std::int64_t>()); }

}  // namespace engine

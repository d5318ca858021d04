#include "engine/base/FieldReader.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine {

using nlohmann::json;

namespace {

std::string Describe(const std::string& origin, const std::string& field, const std::string& fault) {
  if (field.empty()) return origin + ": " + fault;
  return origin + ": field '" + field + "': " + fault;
}

// Keys of one object mostly differ in length or first letter: those are looked at before the rest.
bool SameKey(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0));
}

// The largest long long as `max` stands for no upper limit, so the message leaves that end out.
std::string Range(long long min, long long max) {
  if (max == std::numeric_limits<long long>::max()) return "a whole number from " + std::to_string(min);
  return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

// %g keeps six significant digits, so the text fits the buffer for any double, but a large value
// is shown rounded: 12345678 appears as 1.23457e+07.
std::string Shown(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// What was given instead, when it is a number: short however long the text was (a 100,000-digit
// number shows as its rounded value).
std::string Given(JsonView v) {
  if (!v.is_number()) return "";
  if (v.is_number_unsigned()) return ", not " + std::to_string(v.Unsigned());
  if (v.is_number_integer()) return ", not " + std::to_string(v.Signed());
  return ", not " + Shown(v.Double());
}

// The parser's own words without its prefix and without the echo of what it last read, which can
// be as long as the document.
std::string Reason(const json::parse_error& e) {
  // The prefix ends at the first ": ", after the library's error id and the line and column; the
  // caller reports a byte position instead.
  std::string what = e.what();
  auto colon = what.find(": ");
  if (colon != std::string::npos) what = what.substr(colon + 2);
  auto echo = what.find("; last read");
  if (echo != std::string::npos) what = what.substr(0, echo);
  return Excerpt(what, 120);
}

// The parser reports where a number overflowed only to a SAX handler: this one records it.
struct OverflowAt : json::json_sax_t {
  std::size_t start = 0;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception&) override {
    // In "[1e999]" the position is 6 and the token has 5 characters, so the number starts at byte
    // 1.
    start = position >= token.size() ? position - token.size() : 0;  // the position is just past the number
    return false;
  }
};

// Builds the document as the parser reads it and refuses a key an object already holds, where it
// stands, rather than the later value silently winning. It looks the key up in the object being
// built (no set of keys on the side) and takes the parser's strings over rather than copying them:
// the packs read at start carry megabytes of picture text.
class StrictDocument {
 public:
  // Both arguments are kept by reference and must outlive the parse.
  StrictDocument(json& root, const std::string& origin) : root_(root), origin_(origin) {}

  bool null() { return Put(nullptr); }
  bool boolean(bool v) { return Put(v); }
  bool number_integer(json::number_integer_t v) { return Put(v); }
  bool number_unsigned(json::number_unsigned_t v) { return Put(v); }
  bool number_float(json::number_float_t v, const json::string_t&) { return Put(v); }
  bool string(json::string_t& v) { return Put(std::move(v)); }
  bool binary(json::binary_t& v) { return Put(json::binary(std::move(v))); }
  bool start_object(std::size_t) {
    // The pointer stays valid while the container is open: its parent array gets no further
    // element until this one closes, and map nodes do not move.
    open_.push_back(Place(json::value_t::object));
    return true;
  }
  bool key(json::string_t& k) {
    // A new key starts out as null, and `slot_` points at that value until the parser delivers the
    // real one.
    auto [at, fresh] = open_.back()->get_ref<json::object_t&>().try_emplace(k);
    if (!fresh) throw FieldError(origin_, "", "the key '" + Excerpt(k) + "' appears twice in one object");
    slot_ = &at->second;
    return true;
  }
  bool end_object() {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    open_.push_back(Place(json::value_t::array));
    return true;
  }
  bool end_array() {
    open_.pop_back();
    return true;
  }
  // A template, so that `e` keeps its concrete type: thrown through a base reference it would be
  // sliced, and ParseStrictJson could no longer tell a syntax error from an overflow.
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    throw e;  // as the library's own parse does, so the caller sees its exception types
  }

 private:
  // Where the next value goes: the top, the object's slot for the last key, or the array's end.
  json* Place(json&& value) {
    // With no container open, the value is the whole document.
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      auto& items = parent.get_ref<json::array_t&>();
      items.push_back(std::move(value));
      return &items.back();
    }
    *slot_ = std::move(value);
    return slot_;
  }
  bool Put(json&& value) {
    Place(std::move(value));
    return true;
  }

  json& root_;
  const std::string& origin_;
  // The containers not yet closed, innermost last.
  std::vector<json*> open_;
  // Set by key() before every object member, so a nested object may overwrite it without harm to
  // its parent's next member.
  json* slot_ = nullptr;
};

}  // namespace

std::optional<json> ParseJsonFast(std::string_view text, int maxDepth) {
  std::shared_ptr<const JsonDocument> document = JsonDocument::Parse(text, maxDepth);
  if (!document) return std::nullopt;
  return document->root().Tree();
}

// The base is initialised before the members, so Describe reads the three strings before they are
// moved from.
FieldError::FieldError(std::string o, std::string f, std::string w)
    : std::runtime_error(Describe(o, f, w)), origin(std::move(o)), field(std::move(f)), fault(std::move(w)) {}

// Refusing '/' and '\\' keeps a name to one path step, and refusing a leading dot rules out "."
// and "..". Explicit ASCII ranges make the answer independent of the locale.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-')) return false;
  return true;
}

// `max` counts input bytes, so the result can be longer: a newline turns into the four characters
// \x0a, and a cut adds "...".
std::string Excerpt(std::string_view text, std::size_t max) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < max; ++i) {
    // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed and
    // would be escaped as control characters.
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > max) out += "...";
  return out;
}

json ParseStrictJson(std::string_view text, const std::string& origin, std::size_t firstByte) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") throw FieldError(origin, "", "starts with a byte-order mark, which JSON does not allow");
  if (auto nul = text.find('\0'); nul != std::string_view::npos)
    throw FieldError(origin, "", "a NUL byte at byte " + std::to_string(firstByte + nul) + ", which JSON does not allow");
  if (std::optional<json> document = ParseJsonFast(text, std::numeric_limits<int>::max())) return std::move(*document);
  try {
    json document;
    StrictDocument builder(document, origin);
    json::sax_parse(text.begin(), text.end(), &builder);
    return document;
  } catch (const json::parse_error& e) {
    // e.byte counts the bytes read, the offending one included, so its offset is one less.
    std::size_t at = firstByte + (e.byte > 0 ? e.byte - 1 : 0);
    throw FieldError(origin, "", "not valid JSON at byte " + std::to_string(at) + ": " + Reason(e));
  } catch (const json::out_of_range&) {
    OverflowAt where;
    json::sax_parse(text.begin(), text.end(), &where);
    throw FieldError(origin, "", "a number too large to read at byte " + std::to_string(firstByte + where.start));
  }
}

FieldReader::FieldReader(JsonView object, std::string origin, std::string path)
    : FieldReader(object, std::make_shared<const std::string>(std::move(origin)), std::move(path)) {}

FieldReader::FieldReader(JsonView object, std::shared_ptr<const std::string> origin, std::string path)
    : object_(object), origin_(std::move(origin)), path_(std::move(path)) {
  if (!object_.is_object()) throw FieldError(*origin_, path_, "must be an object");
  ListMembers();
}

FieldReader::FieldReader(JsonView object, std::shared_ptr<const std::string> origin, const std::string* path)
    : object_(object), origin_(std::move(origin)), borrowedPath_(path) {
  if (!object_.is_object()) throw FieldError(*origin_, *path, "must be an object");
  ListMembers();
}

void FieldReader::ListMembers() {
  if (!object_.document()) return;
  std::uint32_t count = 0;
  bool fits = true;
  object_.ForEachMember([&](std::string_view key, const void*, JsonView value) {
    if (count < kListed) listed_[count] = {key, value.index(), false};
    fits = ++count <= kListed;
  });
  isListed_ = fits;
  listedCount_ = fits ? count : 0;
}

std::optional<JsonView> FieldReader::Member(std::string_view key, bool mark) {
  if (isListed_) {
    if (hadKey_ == key.data() && hadKey_ && SameKey(listed_[hadAt_].key, key)) {
      Listed& m = listed_[hadAt_];
      if (mark) m.read = true;
      return JsonView(*object_.document(), m.at);
    }
    for (std::uint32_t i = 0; i < listedCount_; ++i) {
      Listed& m = listed_[i];
      if (SameKey(m.key, key)) {
        if (mark) m.read = true;
        return JsonView(*object_.document(), m.at);
      }
    }
    return std::nullopt;
  }
  const void* id = nullptr;
  std::optional<JsonView> v = object_.Find(key, &id);
  if (v && mark) {
    // Room for every field at once: most objects are read whole.
    if (read_.capacity() == 0) read_.reserve(object_.size());
    read_.push_back(id);
  }
  return v;
}

void FieldReader::Fail(std::string_view key, const std::string& fault) const {
  throw FieldError(*origin_, PathOf(key), fault);
}

void FieldReader::AppendIndex(std::string& path, std::size_t index) {
  char digits[24];
  const auto [end, fault] = std::to_chars(digits, digits + sizeof digits, index);
  (void)fault;
  path.append(digits, end);
}

bool FieldReader::Has(std::string_view key) const {
  if (!isListed_) return object_.Find(key).has_value();
  for (std::uint32_t i = 0; i < listedCount_; ++i)
    if (SameKey(listed_[i].key, key)) {
      hadKey_ = key.data();
      hadAt_ = i;
      return true;
    }
  return false;
}

JsonView FieldReader::Require(std::string_view key) {
  std::optional<JsonView> v = Member(key, true);
  if (!v) Fail(key, "is missing");
  return *v;
}

long long FieldReader::WholeNumber(JsonView v, long long min, long long max, const std::string& origin,
                                   const std::string& path) {
  auto fail = [&]() -> long long { throw FieldError(origin, path, "must be " + Range(min, max) + Given(v)); };
  if (v.is_number_unsigned()) {
    auto u = v.Unsigned();
    if (max < 0 || u > static_cast<std::uint64_t>(max)) return fail();
    long long n = static_cast<long long>(u);
    return n < min ? fail() : n;
  }
  if (v.is_number_integer()) {
    long long n = v.Signed();
    return n < min || n > max ? fail() : n;
  }
  if (v.is_number_float()) {
    double d = v.Double();
    if (!std::isfinite(d) || d != std::floor(d) || d < static_cast<double>(min) || d > static_cast<double>(max)) return fail();
    return static_cast<long long>(d);
  }
  return fail();
}

double FieldReader::RangedNumber(JsonView v, double min, double max, const std::string& origin,
                                 const std::string& path) {
  if (!v.is_number()) throw FieldError(origin, path, "must be a number from " + Shown(min) + " to " + Shown(max));
  double d = v.Double();
  if (!std::isfinite(d) || d < min || d > max)
    throw FieldError(origin, path, "must be a number from " + Shown(min) + " to " + Shown(max) + "; " + Shown(d) + " is out of range");
  return d;
}

long long FieldReader::Int(std::string_view key, long long min, long long max) {
  const JsonView v = Require(key);
  if (v.is_number_unsigned()) {  // the common case, without building the path a message would need
    const auto u = v.Unsigned();
    if (max >= 0 && u <= static_cast<std::uint64_t>(max) && static_cast<long long>(u) >= min) return static_cast<long long>(u);
  }
  return WholeNumber(v, min, max, *origin_, PathOf(key));
}

long long FieldReader::Int(std::string_view key, long long def, long long min, long long max) {
  return Has(key) ? Int(key, min, max) : def;
}

double FieldReader::Number(std::string_view key, double min, double max) {
  const JsonView v = Require(key);
  if (v.is_number()) {  // the common case, without building the path a message would need
    const double d = v.Double();
    if (std::isfinite(d) && d >= min && d <= max) return d;
  }
  return RangedNumber(v, min, max, *origin_, PathOf(key));
}

double FieldReader::Number(std::string_view key, double def, double min, double max) {
  return Has(key) ? Number(key, min, max) : def;
}

float FieldReader::Float(std::string_view key) { return static_cast<float>(Number(key, -FLT_MAX, FLT_MAX)); }

float FieldReader::Float(std::string_view key, float def) { return Has(key) ? Float(key) : def; }

std::vector<double> FieldReader::Numbers(std::string_view key, std::size_t count, double min, double max) {
  std::vector<double> out(count);
  NumbersInto(key, out.data(), count, min, max);
  return out;
}

void FieldReader::NumbersInto(std::string_view key, double* out, std::size_t count, double min, double max) {
  const JsonView v = Require(key);
  if (!v.is_array() || v.size() != count)
    Fail(key, "must be a list of " + std::to_string(count) + " numbers from " + Shown(min) + " to " + Shown(max));
  std::size_t i = 0;
  v.ForEachItem([&](JsonView item) {
    const double d = item.is_number() ? item.Double() : 0;
    if (item.is_number() && std::isfinite(d) && d >= min && d <= max) out[i] = d;
    else out[i] = RangedNumber(item, min, max, *origin_, PathOf(key) + "[" + std::to_string(i) + "]");
    ++i;
  });
}

bool FieldReader::Bool(std::string_view key) {
  const JsonView v = Require(key);
  if (!v.is_boolean()) Fail(key, "must be true or false");
  return v.Bool();
}

bool FieldReader::Bool(std::string_view key, bool def) { return Has(key) ? Bool(key) : def; }

std::string FieldReader::Text(std::string_view key) {
  const JsonView v = Require(key);
  if (!v.is_string()) Fail(key, "must be a text");
  return std::string(v.String());
}

std::string FieldReader::Text(std::string_view key, const std::string& def) { return Has(key) ? Text(key) : def; }

std::size_t FieldReader::CountOf(std::string_view key) {
  const std::optional<JsonView> v = Member(key, false);
  return v && v->is_array() ? v->size() : 0;
}

FieldReader FieldReader::Object(std::string_view key) {
  const JsonView v = Require(key);
  return FieldReader(v, origin_, PathOf(key));
}

JsonView FieldReader::ListAt(std::string_view key) {
  const JsonView v = Require(key);
  if (!v.is_array()) Fail(key, "must be a list");
  return v;
}

void FieldReader::Finish() const {
  // A key read more than once is in the list more than once; an object of many fields (a table of
  // the configuration) is searched sorted.
  const bool sorted = read_.size() > 16;
  std::vector<const void*> copy;
  if (sorted) {
    copy = read_;
    std::sort(copy.begin(), copy.end());
  }
  const std::vector<const void*>& read = sorted ? copy : read_;
  // Of several unknown fields the one named is the first in key order, whatever the order of the
  // text: the one a tree's object (kept in key order) always named.
  std::optional<std::string_view> unknown;
  if (isListed_) {
    for (std::uint32_t i = 0; i < listedCount_; ++i)
      if (!listed_[i].read && (!unknown || listed_[i].key < *unknown)) unknown = listed_[i].key;
    if (unknown) throw FieldError(*origin_, path(), "unknown field '" + Excerpt(*unknown) + "'");
    return;
  }
  object_.ForEachMember([&](std::string_view key, const void* id, JsonView) {
    const bool seen = sorted ? std::binary_search(read.begin(), read.end(), id) : std::find(read.begin(), read.end(), id) != read.end();
    if (!seen && (!unknown || key < *unknown)) unknown = key;
  });
  if (unknown) throw FieldError(*origin_, path(), "unknown field '" + Excerpt(*unknown) + "'");
}

}  // namespace engine

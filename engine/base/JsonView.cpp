#include "engine/base/JsonView.h"

#include <algorithm>
#include <simdjson.h>
#include <vector>

namespace engine {

namespace {

constexpr std::uint64_t kPayload = 0x00FFFFFFFFFFFFFFull;

// The parser kept from one read to the next on each thread: its buffers are sized for the largest
// document it has read, and allocating (and first touching) them again was a good part of a read.
simdjson::dom::parser& Parser() {
  thread_local simdjson::dom::parser parser;
  return parser;
}

}  // namespace

std::size_t JsonView::SizeWalked() const {
  if (!dom()) return json_->size();
  const std::uint64_t w = doc_->Word(at_);
  switch (static_cast<char>(w >> 56)) {
    case '{':
    case '[': {
      const std::size_t count = (w >> 32) & 0xFFFFFF;
      if (count < 0xFFFFFF) return count;
      std::size_t n = 0;  // the count saturates: walk a list that long
      if (Type() == '[') ForEachItem([&](JsonView) { ++n; });
      else ForEachMember([&](std::string_view, const void*, JsonView) { ++n; });
      return n;
    }
    case 'n': return 0;
    default: return 1;
  }
}

std::optional<JsonView> JsonView::Find(std::string_view key, const void** id) const {
  if (!dom()) {
    auto it = json_->find(key);
    if (it == json_->end()) return std::nullopt;
    if (id) *id = &it.key();
    return JsonView(*it);
  }
  const std::uint32_t end = static_cast<std::uint32_t>(doc_->Word(at_)) - 1;
  for (std::uint32_t k = at_ + 1; k < end;) {
    const JsonView name(*doc_, k), value(*doc_, k + 1);
    if (name.String() == key) {
      if (id) *id = &doc_->tape_[k];
      return value;
    }
    k = value.After();
  }
  return std::nullopt;
}

nlohmann::json JsonView::Tree() const {
  if (!dom()) return *json_;
  if (is_object()) {
    nlohmann::json out = nlohmann::json::object();
    auto& members = out.get_ref<nlohmann::json::object_t&>();
    ForEachMember([&](std::string_view key, const void*, JsonView value) { members.emplace(std::string(key), value.Tree()); });
    return out;
  }
  if (is_array()) {
    nlohmann::json out = nlohmann::json::array();
    auto& items = out.get_ref<nlohmann::json::array_t&>();
    items.reserve(size());
    ForEachItem([&](JsonView item) { items.push_back(item.Tree()); });
    return out;
  }
  if (is_string()) return std::string(String());
  if (is_boolean()) return Bool();
  if (is_null()) return nullptr;
  if (is_number_unsigned()) return Unsigned();
  if (is_number_integer()) return Signed();
  return Double();
}

const nlohmann::json& JsonView::json() const { return dom() ? doc_->Converted(at_) : *json_; }

const nlohmann::json& JsonDocument::Converted(std::uint32_t at) const {
  std::lock_guard<std::mutex> lock(convertedMutex_);
  std::unique_ptr<nlohmann::json>& slot = converted_[at];
  if (slot) return *slot;
  slot = std::make_unique<nlohmann::json>(JsonView(*this, at).Tree());
  return *slot;
}

namespace {

// One pass over a parsed tape for what simdjson takes but the strict reading refuses (nesting
// deeper than `maxDepth`, a key twice in one object), and for the strings' used length (they follow
// one another in their buffer, so the last one's end is it).
bool Scan(const std::uint64_t* tape, std::size_t size, const std::uint8_t* strings, int maxDepth, std::size_t& stringsSize) {
  struct Open {
    bool object;
    bool key;             // in an object: the next string is a key
    std::uint32_t first;  // the object's first key in `keys`
  };
  // A key as compared: its length and first eight bytes, then (only when both agree on a longer
  // key) the rest. Most keys of one object differ in the first, and many have the same length.
  struct Key {
    std::uint64_t head;
    std::uint32_t length;
    const std::uint8_t* bytes;
    bool operator==(const Key& o) const {
      return head == o.head && length == o.length && (length <= 8 || std::memcmp(bytes + 8, o.bytes + 8, length - 8) == 0);
    }
    bool operator<(const Key& o) const {
      return std::string_view(reinterpret_cast<const char*>(bytes), length) < std::string_view(reinterpret_cast<const char*>(o.bytes), o.length);
    }
  };
  std::vector<Open> stack(64);
  std::size_t depth = 0;  // stack[0, depth) are open, the innermost last
  std::vector<Key> keys, sorted;
  keys.reserve(256);
  std::size_t used = 0;
  // In an object, after a value (as the innermost's `key` says) a key comes next.
  bool inObject = false;
  for (std::size_t i = 1, end = size - 1; i < end; ++i) {
    const std::uint64_t w = tape[i];
    switch (static_cast<char>(w >> 56)) {
      case 'l':
      case 'u':
      case 'd':
        ++i;  // the number's own word
        if (inObject) stack[depth - 1].key = true;
        break;
      case '"': {
        const std::size_t at = static_cast<std::size_t>(w & kPayload);
        std::uint32_t length;
        std::memcpy(&length, strings + at, sizeof length);
        used = at + sizeof length + length + 1;
        if (!inObject) break;
        Open& top = stack[depth - 1];
        if (top.key) {
          // The buffer holds at least the parser's padding past every string's end.
          Key k{0, length, strings + at + sizeof length};
          std::memcpy(&k.head, k.bytes, sizeof k.head);
          if (length < 8) k.head &= (std::uint64_t{1} << (8 * length)) - 1;
          keys.push_back(k);
        }
        top.key = !top.key;
        break;
      }
      case '{':
      case '[': {
        if (static_cast<int>(depth) >= maxDepth) return false;
        if (inObject) stack[depth - 1].key = true;  // after this value, a key
        if (depth == stack.size()) stack.resize(depth * 2);
        inObject = static_cast<char>(w >> 56) == '{';
        stack[depth++] = {inObject, true, static_cast<std::uint32_t>(keys.size())};
        break;
      }
      case '}': {
        const std::size_t first = stack[depth - 1].first, count = keys.size() - first;
        // Most objects have a handful of members, compared pairwise; a larger one is sorted.
        if (count <= 12) {
          for (std::size_t a = first; a < keys.size(); ++a)
            for (std::size_t b = a + 1; b < keys.size(); ++b)
              if (keys[a] == keys[b]) return false;
        } else {
          sorted.assign(keys.begin() + static_cast<std::ptrdiff_t>(first), keys.end());
          std::sort(sorted.begin(), sorted.end());
          if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return false;
        }
        keys.resize(first);
        --depth;
        inObject = depth > 0 && stack[depth - 1].object;
        break;
      }
      case ']':
        --depth;
        inObject = depth > 0 && stack[depth - 1].object;
        break;
      default:  // true, false, null
        if (inObject) stack[depth - 1].key = true;
        break;
    }
  }
  stringsSize = used;
  return true;
}

}  // namespace

static_assert(JsonDocument::kPadding >= simdjson::SIMDJSON_PADDING);

std::shared_ptr<const JsonDocument> JsonDocument::Parse(std::string_view text, int maxDepth, std::size_t readableAfter) {
  if (text.empty() || text.substr(0, 3) == "\xEF\xBB\xBF" || std::memchr(text.data(), '\0', text.size()) != nullptr) return nullptr;
  simdjson::dom::parser& parser = Parser();
  simdjson::dom::element root;
  if (parser.parse(text.data(), text.size(), readableAfter < kPadding).get(root) != simdjson::SUCCESS) return nullptr;
  const simdjson::dom::document& parsed = parser.doc;
  // The tape: the root word, the document's value, the closing root word.
  const std::size_t tapeSize = static_cast<std::size_t>(JsonView::After(parsed.tape.get(), 1)) + 1;
  std::size_t stringsSize = 0;
  if (!Scan(parsed.tape.get(), tapeSize, parsed.string_buf.get(), maxDepth, stringsSize)) return nullptr;
  std::shared_ptr<JsonDocument> doc(new JsonDocument());
  doc->tape_ = std::make_unique_for_overwrite<std::uint64_t[]>(tapeSize);
  std::memcpy(doc->tape_.get(), parsed.tape.get(), tapeSize * sizeof(std::uint64_t));
  doc->tapeSize_ = tapeSize;
  doc->strings_ = std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(stringsSize, 1));
  std::memcpy(doc->strings_.get(), parsed.string_buf.get(), stringsSize);
  doc->stringsSize_ = stringsSize;
  return doc;
}

JsonValue JsonValue::Of(JsonView v) {
  JsonValue out;
  if (const JsonDocument* doc = v.document()) {
    out.tree_ = nullptr;
    out.doc_ = doc->shared_from_this();
    out.at_ = v.index();
  } else {
    out.tree_ = v.json();
  }
  return out;
}

}  // namespace engine

#include "engine/assets/AssetListText.h"

namespace engine {

namespace {

// A walk over the document's structural tokens; every step says whether it found what it expects.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  void SkipSpace() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
  }
  bool Take(std::string_view token) {
    SkipSpace();
    if (text_.substr(at_, token.size()) != token) return false;
    at_ += token.size();
    return true;
  }
  // One object from its '{' to its matching '}', strings skipped whole.
  std::optional<std::string_view> TakeObject() {
    SkipSpace();
    if (at_ >= text_.size() || text_[at_] != '{') return std::nullopt;
    const std::size_t start = at_;
    std::size_t depth = 0;
    JsonTextScan scan;
    for (; at_ < text_.size(); ++at_) {
      const char c = text_[at_];
      if (!scan.Structural(c)) continue;
      if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        if (--depth == 0) {
          ++at_;
          return text_.substr(start, at_ - start);
        }
      }
    }
    return std::nullopt;
  }
  bool AtEnd() {
    SkipSpace();
    return at_ == text_.size();
  }

 private:
  // JSON's white space, and nothing else a looser reader might skip.
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::vector<std::string_view>> FindAssetListEntries(std::string_view document) {
  Cursor cursor(document);
  if (!cursor.Take("{") || !cursor.Take("\"assets\"") || !cursor.Take(":") || !cursor.Take("[")) return std::nullopt;
  std::vector<std::string_view> entries;
  if (!cursor.Take("]")) {
    do {
      auto entry = cursor.TakeObject();
      if (!entry) return std::nullopt;
      entries.push_back(*entry);
    } while (cursor.Take(","));
    if (!cursor.Take("]")) return std::nullopt;
  }
  if (!cursor.Take("}") || !cursor.AtEnd()) return std::nullopt;
  return entries;
}

}  // namespace engine

#pragma once
// The text of each entry of a bundle document's asset list, found without parsing the document, so
// the entries can be parsed apart (and on several threads). Only the shape ContentBundle::Write
// produces is recognised, give or take JSON white space between the tokens: one object whose only
// key is "assets", written without escapes, holding a list of objects. Any other document, sound or
// not, gives nullopt and is left to the whole-document parse, which alone says what is wrong.
//
// The entries' own text is not checked here (a string's bytes, the brackets' pairing inside an
// entry): each must still pass a strict parse of its own. Brackets and quotes inside strings are
// told apart from structure, so an entry's range never ends inside one of its texts.
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

// Follows a JSON text a byte at a time and says which bytes stand outside its strings (brackets,
// braces, commas there are structure; inside a string, with its escapes, they are text).
class JsonTextScan {
 public:
  // True when `c` is structure: not part of a string, nor a string's opening or closing quote.
  bool Structural(char c) {
    if (inString_) {
      if (escaped_) escaped_ = false;
      else if (c == '\\') escaped_ = true;
      else if (c == '"') inString_ = false;
      return false;
    }
    if (c == '"') inString_ = true;
    return !inString_;
  }

 private:
  bool inString_ = false, escaped_ = false;
};

std::optional<std::vector<std::string_view>> FindAssetListEntries(std::string_view document);

}  // namespace engine

#pragma once
// Base64 (RFC 4648, section 4: the standard alphabet with '=' padding), the way binary data such as a
// picture's bytes travels inside a JSON text.
//
// Decoding is strict so that one byte string has exactly one text: no white space, no line breaks,
// no characters outside the alphabet, padding present and only at the end, and the unused low bits
// of the last character zero. A text that breaks a rule gives nothing and a short reason.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Base64 {
 public:
  static std::string Encode(std::string_view bytes);
  // The bytes, or nothing with `fault` saying what was wrong and at which character (from 0).
  static std::optional<std::string> Decode(std::string_view text, std::string& fault);
};

}  // namespace engine

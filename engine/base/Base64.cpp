/*
 * Turns bytes into base64 text and back through a 64-character alphabet and a 256-entry reverse
 * table computed at compile time. Encoding takes three bytes to four characters and pads the tail.
 * Decoding runs a fast loop over whole groups, then a slower one that handles the tail and
 * pinpoints a bad character.
 */
#include "engine/base/Base64.h"

#include <array>

namespace engine {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Entries outside the alphabet, '=' among them, are -1, so misplaced padding is found by the same
// test as a foreign character.
constexpr std::array<signed char, 256> MakeValues() {
  std::array<signed char, 256> values{};
  for (auto& v : values) v = -1;
  for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
  return values;
}
constexpr std::array<signed char, 256> kValues = MakeValues();

}  // namespace

std::string Base64::Encode(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form one 24-bit number, cut into four 6-bit indices: "Man" gives 19, 22, 5, 46,
    // which is "TWFu".
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                 static_cast<unsigned char>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(v >> shift) & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The missing bytes stay zero, which is what Decode demands of the unused bits: "M" becomes
    // "TQ==".
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> Base64::Decode(std::string_view text, std::string& fault) {
  if (text.size() % 4 != 0) {
    fault = "is not base64: its length (" + std::to_string(text.size()) + ") is not a multiple of 4";
    return std::nullopt;
  }
  std::size_t padding = 0;
  // A non-empty text has at least four characters here, so size - 2 is in range. At most two '='
  // count as padding; in "A===" the one at character 1 is left as data and refused.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  const std::size_t data = text.size() - padding;
  // Written in place, four characters at a time: pictures of a megabyte and more are decoded at
  // every start.
  std::string out(data * 6 / 8, '\0');
  char* to = out.data();
  std::size_t i = 0;
  for (; i + 4 <= data; i += 4) {
    const int a = kValues[static_cast<unsigned char>(text[i])], b = kValues[static_cast<unsigned char>(text[i + 1])],
              c = kValues[static_cast<unsigned char>(text[i + 2])], d = kValues[static_cast<unsigned char>(text[i + 3])];
    // Valid values are at most 63, so the OR is negative exactly when one of the four is -1. `i`
    // still points at the group's start, where the next loop takes over.
    if ((a | b | c | d) < 0) break;  // the character-wise loop below says which one
    const unsigned v = static_cast<unsigned>(a) << 18 | static_cast<unsigned>(b) << 12 | static_cast<unsigned>(c) << 6 | static_cast<unsigned>(d);
    *to++ = static_cast<char>(v >> 16);
    *to++ = static_cast<char>((v >> 8) & 0xFF);
    *to++ = static_cast<char>(v & 0xFF);
  }
  unsigned bits = 0;
  int held = 0;
  for (; i < data; ++i) {
    int v = kValues[static_cast<unsigned char>(text[i])];
    if (v < 0) {
      fault = "is not base64: a character outside the alphabet at character " + std::to_string(i);
      return std::nullopt;
    }
    bits = (bits << 6) | static_cast<unsigned>(v);
    held += 6;
    // Two leftover characters carry 12 bits: one byte, with 4 bits held. Three carry 18: two
    // bytes, with 2 bits held.
    if (held >= 8) {
      held -= 8;
      *to++ = static_cast<char>((bits >> held) & 0xFF);
    }
  }
  // Bits left over from the last character must be zero, or two texts would give the same bytes.
  if (held > 0 && (bits & ((1u << held) - 1)) != 0) {
    // For example "TR==" would decode to the same byte as "TQ==", but its second character leaves
    // 0001 in the four spare bits.
    fault = "is not base64: the last character before the padding has bits set that carry no data";
    return std::nullopt;
  }
  return out;
}

}  // namespace engine

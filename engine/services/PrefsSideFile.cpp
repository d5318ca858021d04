/*
 * Turns a set of waiting preference changes into lines of text and back, and carries that text to
 * and from the disk. Encode writes a heading with the format number, an optional clear, one line
 * for each key and a closing end, and Decode refuses text that departs from that shape. Keys and
 * text values are percent-escaped, which leaves the space and the line end free as separators.
 * Write and Read wrap the two with file access, so a change to Encode needs its match in Decode.
 */
#include "engine/services/PrefsSideFile.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <vector>

#include "engine/base/AtomicFile.h"

namespace engine {
namespace {

constexpr std::string_view kMagic = "tobin-prefs-unsaved";
// A backlog is a handful of keys; anything near this size was not written by the store.
constexpr std::uintmax_t kMaxBytes = 16u << 20;

// Printable ASCII without the space and '%'. Both directions use this test: what Escape would have
// escaped, Unescape refuses when it stands raw.
bool Plain(unsigned char c) { return c > 0x20 && c < 0x7F && c != '%'; }

// Bytes are taken as unsigned so that the shift gives an index from 0 to 15: 0xC3 becomes %C3, and
// "a b" becomes a%20b.
std::string Escape(std::string_view bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (Plain(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> Unescape(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(field[i]);
    if (c == '%') {
      // Both digits must lie inside the field: in "%4" i + 2 is 2, equal to the size, so it is
      // refused, while "%41" gives 4 * 16 + 1 = 65, the letter A.
      if (i + 2 >= field.size()) return std::nullopt;
      int hi = HexDigit(field[i + 1]), lo = HexDigit(field[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (Plain(c)) {
      out += static_cast<char>(c);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// C's %a form ("0x1.99999ap-4"), written with to_chars so the locale cannot change it.
std::string FloatText(float f) {
  // NaN and the infinities have no hexadecimal digits, so they are written as words that
  // ParseFloat tests for first.
  if (std::isnan(f)) return "nan";
  if (std::isinf(f)) return f < 0 ? "-inf" : "inf";
  char buf[64];
  // The sign is taken off here and put before the 0x below; signbit keeps it even for negative
  // zero. Without a precision, to_chars writes the shortest text that reads back as the same
  // float.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(f), std::chars_format::hex);
  return std::string(std::signbit(f) ? "-0x" : "0x") + std::string(buf, r.ptr);
}

std::optional<float> ParseFloat(std::string_view t) {
  if (t == "nan") return std::nanf("");
  if (t == "inf") return INFINITY;
  if (t == "-inf") return -INFINITY;
  bool negative = !t.empty() && t[0] == '-';
  if (negative) t.remove_prefix(1);
  // from_chars takes no 0x in hexadecimal form, so the prefix is checked and cut off here. It
  // would take a minus sign after it, hence the test of the next character. "-0x1.8p+1" reads as
  // 1.5 * 2 = 3, then negated.
  if (t.substr(0, 2) != "0x" || t.size() == 2 || t[2] == '-' || t[2] == '+') return std::nullopt;
  t.remove_prefix(2);
  float f = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), f, std::chars_format::hex);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return negative ? -f : f;
}

std::optional<std::int64_t> ParseInt(std::string_view t) {
  std::int64_t v = 0;
  if (t.empty() || t[0] == '+') return std::nullopt;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // The end pointer must reach the end of the text, or "12x" would pass as 12; a number beyond 64
  // bits sets the error code.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

// Keeps empty fields and returns at least one, so element 0 can be read unchecked. "text k " gives
// three fields, the last one empty, which is how an empty text value survives.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    size_t space = line.find(' ', start);
    fields.push_back(line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
    if (space == std::string_view::npos) return fields;
    start = space + 1;
  }
}

}  // namespace

std::filesystem::path PrefsSideFile::PathFor(const std::filesystem::path& prefsFile) {
  return prefsFile.string() + ".unsaved";
}

std::string PrefsSideFile::Encode(const PrefsChanges& changes) {
  std::string out = std::string(kMagic) + " " + std::to_string(kFormatVersion) + "\n";
  // Goes before the keys because the deletion of everything precedes the other changes; Decode
  // takes it only on the second line.
  if (changes.clearAll) out += "clear\n";
  for (const auto& [key, value] : changes.keys) {
    std::string k = Escape(key);
    if (!value) {
      out += "delete " + k + "\n";
    } else if (auto i = std::get_if<std::int64_t>(&*value)) {
      out += "int " + k + " " + std::to_string(*i) + "\n";
    } else if (auto f = std::get_if<float>(&*value)) {
      out += "float " + k + " " + FloatText(*f) + "\n";
    } else {
      // What is left must be a string: a further PrefValue type without a branch of its own would
      // make std::get throw here.
      out += "text " + k + " " + Escape(std::get<std::string>(*value)) + "\n";
    }
  }
  // The closing line lets Decode tell a complete file from one cut off exactly at a line end.
  return out + "end\n";
}

std::optional<PrefsChanges> PrefsSideFile::Decode(std::string_view text, std::string& error) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      error = "the last line has no line end (the file is cut short)";
      return std::nullopt;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // Takes an index from 0 and reports a line number from 1.
  auto fail = [&](size_t index, const std::string& what) -> std::optional<PrefsChanges> {
    error = "line " + std::to_string(index + 1) + ": " + what;
    return std::nullopt;
  };
  if (lines.empty()) return fail(0, "empty file");
  auto head = Split(lines[0]);
  if (head.size() != 2 || head[0] != kMagic) return fail(0, "not a preferences side file");
  auto version = ParseInt(head[1]);
  if (!version || *version < 1) return fail(0, "bad format version");
  if (*version > kFormatVersion)
    return fail(0, "format " + std::to_string(*version) + " is newer than this build reads (" +
                       std::to_string(kFormatVersion) + ")");
  PrefsChanges changes;
  size_t i = 1;
  if (i < lines.size() && lines[i] == "clear") {
    changes.clearAll = true;
    ++i;
  }
  for (; i < lines.size(); ++i) {
    if (lines[i] == "end") {
      if (i + 1 != lines.size()) return fail(i + 1, "data after 'end'");
      return changes;
    }
    auto f = Split(lines[i]);
    bool isDelete = f[0] == "delete";
    // The count is checked before f[1] and f[2] are touched. Two spaces in a row make an extra
    // field and are refused here, as is a 'clear' further down.
    if (f.size() != (isDelete ? 2u : 3u) || (!isDelete && f[0] != "int" && f[0] != "float" && f[0] != "text"))
      return fail(i, "expected 'int', 'float' or 'text' with a key and a value, 'delete' with a key, or 'end'");
    auto key = Unescape(f[1]);
    if (!key) return fail(i, "bad key (a byte that should be %-escaped, or a broken escape)");
    // Compared after unescaping, so "a" and "%61" count as the same key.
    if (changes.keys.count(*key)) return fail(i, "key '" + std::string(f[1]) + "' appears twice");
    // Stays empty for a 'delete' line, which is how the result marks a deleted key.
    std::optional<PrefValue> value;
    if (f[0] == "int") {
      auto v = ParseInt(f[2]);
      if (!v) return fail(i, "not a whole number in 64-bit range");
      value = *v;
    } else if (f[0] == "float") {
      auto v = ParseFloat(f[2]);
      if (!v) return fail(i, "not a float (hexadecimal like 0x1.8p+1, nan, inf or -inf)");
      value = *v;
    } else if (f[0] == "text") {
      auto v = Unescape(f[2]);
      if (!v) return fail(i, "bad text (a byte that should be %-escaped, or a broken escape)");
      value = std::move(*v);
    }
    changes.keys.emplace(std::move(*key), std::move(value));
  }
  return fail(lines.size() - 1, "no 'end' line (the file is cut short)");
}

std::string PrefsSideFile::Write(const std::filesystem::path& file, const PrefsChanges& changes) {
  // One fixed temporary name: a write killed half-way leaves a file the next write replaces.
  AtomicFile::Options options;
  options.uniqueTemp = false;
  options.createFolders = false;
  return AtomicFile::Write(file, Encode(changes), options);
}

std::optional<PrefsChanges> PrefsSideFile::Read(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  // A missing file also ends here, since is_regular_file is false for it.
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = "not a regular file";
    return std::nullopt;
  }
  auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxBytes) {
    error = ec ? ec.message() : "larger than " + std::to_string(kMaxBytes) + " bytes";
    return std::nullopt;
  }
  std::string text(static_cast<size_t>(size), '\0');
  std::ifstream in(file, std::ios::binary);
  // Fails when fewer bytes arrive than the size found above, for example when the file shrank in
  // between, so Decode is not given a buffer padded with zeros.
  if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
    error = "cannot be read";
    return std::nullopt;
  }
  return Decode(text, error);
}

}  // namespace engine

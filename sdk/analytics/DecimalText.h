#pragma once
// Reading the SDK's decimal ids (level ids, stage ids): an optional sign and digits only, nothing
// around them, within int range. Anything else reads as nothing.
#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace Tandem {

inline std::optional<int> ParseDecimalInt(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::string_view digits = (!text.empty() && text.front() == '-') ? text.substr(1) : text;
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace Tandem

#pragma once
// The port of a server's first line "listening on http://127.0.0.1:PORT/", or nothing when the
// line is not exactly that.
#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

inline std::optional<int> ListeningPort(std::string_view line) {
  constexpr std::string_view prefix = "listening on http://127.0.0.1:";
  if (!line.starts_with(prefix) || !line.ends_with("/")) return std::nullopt;
  const std::string_view digits = line.substr(prefix.size(), line.size() - prefix.size() - 1);
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  int port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  return port > 0 && port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

}  // namespace testing_support

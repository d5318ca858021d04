/*
 * Decides whether a string can serve as an http or https address, without allocating or resolving
 * anything. The text is narrowed step by step: the scheme is cut off, the whole string is screened
 * for forbidden characters, then the part before the path is split into host and port.
 */
#include "engine/base/HttpAddress.h"

#include <cctype>
#include <string>

namespace engine {

namespace {

bool IsHostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%';
}

// The five-digit cap keeps the sum at 99999 or less, so it cannot overflow before the range check.
// Leading zeros count as digits: "00080" passes as 80, "000080" does not.
bool IsPort(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) return false;
  unsigned value = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

}  // namespace

bool IsHttpAddress(std::string_view url) {
  std::string_view rest;
  for (std::string_view scheme : {"http://", "https://"})
    if (url.starts_with(scheme)) rest = url.substr(scheme.size());
  // Empty both when no scheme matched and when nothing follows the scheme.
  if (rest.empty()) return false;
  for (char c : url) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos) return false;
  }
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // Drops user information, so "user:pw@host:80" leaves "host:80" and the colon search below finds
  // the port's colon.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view port;
  if (authority.starts_with("[")) {
    const std::size_t close = authority.find(']');
    // A "]" at index 1 means "[]", an address with nothing in it.
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : authority.substr(1, close - 1))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      port = after.substr(1);
      if (!IsPort(port)) return false;
    }
    return true;
  }
  const std::size_t colon = authority.find(':');
  const std::string_view host = authority.substr(0, colon);
  if (host.empty()) return false;
  for (char c : host)
    if (!IsHostChar(c)) return false;
  // A bare trailing colon gives an empty port, which is refused.
  return colon == std::string_view::npos || IsPort(authority.substr(colon + 1));
}

}  // namespace engine

#pragma once
// The one check of an http:// or https:// base address that the app sends to (the collector, the
// level pack server), wherever it comes from: a command line, the SDK settings, game.json. An
// address that passes is one the web client can send to; one that fails would fail every request
// for good (a space, a control character, no host, an unclosed "[", a port that is no port), so it
// is refused where it is given instead.
//
// Accepted: "http://" or "https://" (lower case), then a host (a name of letters, digits, "-",
// ".", "_", "~" or "%" escapes, or an IPv6 address in brackets), an optional ":PORT" (1 to 65535),
// then anything from "/", "?" or "#" on without spaces, control characters or any of "\"<>\\^`{|}".
#include <string_view>

namespace engine {

bool IsHttpAddress(std::string_view url);

// What an accepted address looks like, for the messages that refuse one.
inline constexpr const char* kHttpAddressForm =
    "an http:// or https:// address with a host (and at most a port), without spaces or control characters";

}  // namespace engine

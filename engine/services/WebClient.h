#pragma once
// WebClient: GET and PUT requests over libcurl's multi interface, advanced by Poll() once per
// frame on the main thread. There are no threads of our own and Poll never blocks, so a slow
// server never stalls a frame; results and OnDone callbacks arrive from Poll.
//
// Addresses: http:// and https:// go to the network (redirects followed, at most 5, and only to
// http/https, unless the request says Redirects::None: then a 3xx is itself the answer, a Success
// with that code, for callers that must know where their data went). A plain path (no scheme) or a file:// address (with %XX decoded) reads a local file
// through the same interface: done at the next Poll, never synchronously, Success with the
// file's bytes and code 200, or ConnectionError "cannot open <path>". Any other scheme fails as a
// ConnectionError.
//
// Offline switch: while offline, every new network request fails at the next Poll and every
// running one fails at once, as a ConnectionError "network off". Local files still read, as they
// would on a phone in flight mode.
//
// Timeouts (for requests started afterwards): a connect timeout, and a stalled-transfer timeout
// (slower than a floor, 512 bytes/s unless set, for that many seconds), each ending the request as
// a ConnectionError: a body trickling in a few bytes a second fails like one that stopped.
//
// Size: a GET takes at most maxBytes of body (256 MiB unless given), counted while it streams and
// checked against the Content-Length the server announces; more ends the request as a
// ConnectionError "the response is larger than the limit of N bytes". A local file is read only when
// it is a regular file within the same limit (engine::ReadWholeFile).
// curl judges speed over its last few seconds, so a transfer that stops right after a burst of
// data is caught up to about five seconds later than the stall time says.
//
// Destroying the client ends every running request as a ConnectionError; handles stay valid.
#include <cstddef>
#include <memory>
#include <string>

#include "engine/services/WebRequest.h"

namespace engine {

class WebClientCore;

enum class Redirects { Follow, None };

inline constexpr size_t kDefaultMaxBodyBytes = size_t{256} << 20;
inline constexpr long kDefaultFloorBytesPerSecond = 512;

class WebClient {
 public:
  WebClient();
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  WebRequest Get(std::string url, Headers headers = {}, size_t maxBytes = kDefaultMaxBodyBytes);
  WebRequest Put(std::string url, std::string body, Headers headers = {}, Redirects redirects = Redirects::Follow);

  // Advances every transfer without blocking, finishes the ones that ended, then runs the
  // OnDone callbacks that became due. Callbacks may start, abort or watch requests.
  void Poll();

  void SetOffline(bool offline);
  bool Offline() const;

  // Defaults: 10000 ms to connect; stalled after 15 s below 512 bytes/s.
  void SetTimeouts(long connectMs, long stallSeconds, long floorBytesPerSecond = kDefaultFloorBytesPerSecond);

  // Requests not yet done (network transfers and local reads waiting for Poll).
  size_t Active() const;

 private:
  std::shared_ptr<WebClientCore> core_;
};

}  // namespace engine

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
// (less than 1 byte/s for that many seconds), each ending the request as a ConnectionError.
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

class WebClient {
 public:
  WebClient();
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  WebRequest Get(std::string url, Headers headers = {});
  WebRequest Put(std::string url, std::string body, Headers headers = {}, Redirects redirects = Redirects::Follow);

  // Advances every transfer without blocking, finishes the ones that ended, then runs the
  // OnDone callbacks that became due. Callbacks may start, abort or watch requests.
  void Poll();

  void SetOffline(bool offline);
  bool Offline() const;

  // Defaults: 10000 ms to connect; stalled after 15 s below 1 byte/s.
  void SetTimeouts(long connectMs, long stallSeconds);

  // Requests not yet done (network transfers and local reads waiting for Poll).
  size_t Active() const;

 private:
  std::shared_ptr<WebClientCore> core_;
};

}  // namespace engine

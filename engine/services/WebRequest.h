#pragma once
// WebRequest: a small copyable handle onto one request started by a WebClient.
//
// The state behind it is shared between the client and every copy of the handle, so a handle can
// be kept after the request ended and even after its client was destroyed: a request still running
// when its client goes away answers done with a ConnectionError ("web client destroyed"); one that
// had already finished keeps its result. A default-constructed handle answers done with a
// ConnectionError ("no request").
//
// Results: Success (transfer complete, HTTP status below 400, or a local file read);
// ProtocolError (HTTP status 400 or above; error() is the status line, e.g. "HTTP/1.1 404 Not Found",
// and the body is kept); ConnectionError (refused, name not found, timed out, body cut short,
// aborted, network switched off, local file missing; error() is the cause as text).
//
// Main thread only. OnDone callbacks run from WebClient::Poll, never from inside another call.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using Headers = std::vector<std::pair<std::string, std::string>>;

enum class WebResult { InProgress, Success, ConnectionError, ProtocolError };

struct WebRequestState;

class WebRequest {
 public:
  WebRequest() = default;
  explicit WebRequest(std::shared_ptr<WebRequestState> state) : state_(std::move(state)) {}

  bool isDone() const;
  WebResult result() const;
  // Empty on success.
  std::string error() const;
  // The final HTTP status (after redirects), 200 for a local file, 0 when no response came.
  long responseCode() const;
  const std::string& body() const;
  // 0..1: bytes received / Content-Length when the server sent one, else 0 until done;
  // 1 once done successfully.
  float downloadProgress() const;
  const std::string& url() const;
  // Where a 3xx answer that was not followed points (its Location resolved against url()), or "".
  const std::string& redirectUrl() const;

  // Ends a running request as a ConnectionError ("aborted"); does nothing once done.
  void Abort();
  // Calls `callback` once, from the client's next Poll after the request is done (also when it
  // was done already). Callbacks registered on one request run in the order given. A callback
  // never runs once the client is destroyed.
  void OnDone(std::function<void(const WebRequest&)> callback);

  // True when both handles refer to the same request.
  bool operator==(const WebRequest& other) const { return state_ == other.state_; }

 private:
  std::shared_ptr<WebRequestState> state_;
};

}  // namespace engine

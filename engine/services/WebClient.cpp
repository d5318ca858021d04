#include "engine/services/WebClient.h"
#include "engine/base/FileBytes.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <optional>

namespace engine {

struct WebRequestState {
  std::string url;
  WebResult result = WebResult::InProgress;
  std::string error;
  long code = 0;
  std::string body;
  curl_off_t expectedBytes = -1;
  // The most body bytes taken; a response that says or brings more ends the request.
  size_t maxBytes = kDefaultMaxBodyBytes;
  std::string tooLarge;  // why the body was refused, once it was
  // The last status line seen ("HTTP/1.1 404 Not Found"); the last one belongs to the final hop.
  std::string statusLine;
  // Where a 3xx answer points, resolved against the request's address ("" for none).
  std::string redirectUrl;
  std::vector<std::function<void(const WebRequest&)>> callbacks;
  bool watched = false;
  // Weak so a handle never keeps a destroyed client alive, and never points at one either.
  std::weak_ptr<WebClientCore> owner;

  // A network transfer: alive from Start until the request ends.
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  std::string upload;
  size_t uploadOffset = 0;
  char curlError[CURL_ERROR_SIZE] = {};

  // Work left for the next Poll: a local read, or a failure decided at start.
  std::optional<std::string> localPath;
  std::string deferredError;
};

namespace {

const std::string kEmpty;

std::once_flag curlInitOnce;

bool IsDone(const WebRequestState& s) { return s.result != WebResult::InProgress; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Malformed escapes are kept as written: the file then simply is not found.
std::string PercentDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The scheme before "://", lower-cased, or nothing for a plain path.
std::optional<std::string> SchemeOf(const std::string& url) {
  const size_t end = url.find("://");
  if (end == std::string::npos || end == 0) return std::nullopt;
  std::string scheme = url.substr(0, end);
  if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return std::nullopt;
  for (char& c : scheme) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return std::nullopt;
    c = static_cast<char>(std::tolower(u));
  }
  return scheme;
}

// The file a local address names, or nothing when the address is for the network.
std::optional<std::string> LocalPathOf(const std::string& url) {
  const std::optional<std::string> scheme = SchemeOf(url);
  if (!scheme) return url;
  if (*scheme != "file") return std::nullopt;
  std::string rest = url.substr(std::string("file://").size());
  // file://localhost/x is the same file as file:///x; a file on another host is not ours to read.
  if (rest.rfind("localhost/", 0) == 0) rest.erase(0, std::string("localhost").size());
  if (rest.empty() || rest.front() != '/') return std::string();
  std::string path = PercentDecode(rest);
  if (path.find('\0') != std::string::npos) return std::string();  // %00 would cut the path short
  return path;
}

std::string TooLarge(size_t limit) { return "the response is larger than the limit of " + std::to_string(limit) + " bytes"; }

// Bytes are counted as they stream in: an endless body ends at the limit, not in the allocator.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* s = static_cast<WebRequestState*>(user);
  curl_off_t length = -1;
  if (curl_easy_getinfo(s->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) s->expectedBytes = length;
  const size_t n = size * count;
  const bool saysTooMuch = s->expectedBytes > 0 && static_cast<unsigned long long>(s->expectedBytes) > s->maxBytes;
  if (saysTooMuch || n > s->maxBytes - s->body.size()) {
    s->tooLarge = TooLarge(s->maxBytes);
    return 0;  // curl ends the transfer with a write error
  }
  s->body.append(data, n);
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* s = static_cast<WebRequestState*>(user);
  std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
    s->statusLine = line;
  }
  return size * count;
}

size_t OnUploadRead(char* buffer, size_t size, size_t count, void* user) {
  auto* s = static_cast<WebRequestState*>(user);
  const size_t n = std::min(size * count, s->upload.size() - s->uploadOffset);
  std::copy_n(s->upload.data() + s->uploadOffset, n, buffer);
  s->uploadOffset += n;
  return n;
}

// A redirect that keeps the method (307/308) sends the body again from the start.
int OnUploadSeek(void* user, curl_off_t offset, int origin) {
  auto* s = static_cast<WebRequestState*>(user);
  if (origin != SEEK_SET || offset < 0 || static_cast<size_t>(offset) > s->upload.size()) return CURL_SEEKFUNC_CANTSEEK;
  s->uploadOffset = static_cast<size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

void Remove(std::vector<std::shared_ptr<WebRequestState>>& list, const WebRequestState* s) {
  list.erase(std::remove_if(list.begin(), list.end(), [s](const auto& p) { return p.get() == s; }), list.end());
}

}  // namespace

// Owns the curl multi handle and every request not yet done. Shared with the handles only weakly.
class WebClientCore : public std::enable_shared_from_this<WebClientCore> {
 public:
  // curl (and the TLS library under it, whose set-up alone touches megabytes) starts with the first
  // transfer over the network: a start that reads only the app's own files never needs it.
  WebClientCore() = default;

  ~WebClientCore() {
    FailAll("web client destroyed");
    for (auto& s : watched_) s->callbacks.clear();  // they would never run; drop what they hold
    if (multi_ != nullptr) curl_multi_cleanup(multi_);
  }

  // The client is gone (perhaps from inside one of its own callbacks): every request ends now and
  // no further callback runs.
  void Shutdown() {
    if (closed_) return;
    closed_ = true;
    FailAll("web client destroyed");
    for (auto& s : watched_) s->callbacks.clear();
  }

  WebRequest Start(std::string url, Headers headers, std::optional<std::string> putBody,
                   Redirects redirects = Redirects::Follow, size_t maxBytes = kDefaultMaxBodyBytes) {
    auto s = std::make_shared<WebRequestState>();
    s->url = std::move(url);
    s->maxBytes = maxBytes;
    s->owner = weak_from_this();
    s->localPath = LocalPathOf(s->url);
    if (s->localPath) {
      deferred_.push_back(s);
    } else if (offline_) {
      s->deferredError = "network off";
      deferred_.push_back(s);
    } else if (std::string why = BeginTransfer(*s, headers, std::move(putBody), redirects); !why.empty()) {
      s->deferredError = why;
      deferred_.push_back(s);
    } else {
      running_.push_back(s);
    }
    return WebRequest(s);
  }

  void Poll() {
    ResolveDeferred();
    if (!running_.empty()) {
      int stillRunning = 0;
      curl_multi_perform(multi_, &stillRunning);
      CollectFinished();
    }
    Notify();
  }

  void SetOffline(bool offline) {
    offline_ = offline;
    if (!offline) return;
    auto running = running_;
    for (auto& s : running) Fail(*s, "network off");
  }
  bool Offline() const { return offline_; }

  void SetTimeouts(long connectMs, long stallSeconds, long floorBytesPerSecond) {
    connectMs_ = connectMs;
    stallSeconds_ = stallSeconds;
    floorBytesPerSecond_ = floorBytesPerSecond;
  }

  size_t Active() const { return running_.size() + deferred_.size(); }

  void Abort(WebRequestState& s) {
    if (!IsDone(s)) Fail(s, "aborted");
  }

  void Watch(const std::shared_ptr<WebRequestState>& s) {
    if (s->watched) return;
    s->watched = true;
    watched_.push_back(s);
  }

 private:
  // Returns why the transfer could not start, or nothing.
  std::string BeginTransfer(WebRequestState& s, const Headers& headers, std::optional<std::string> putBody,
                            Redirects redirects) {
    if (multi_ == nullptr) {
      std::call_once(curlInitOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
      multi_ = curl_multi_init();
    }
    if (multi_ == nullptr) return "cannot start a web transfer (curl multi init failed)";
    s.easy = curl_easy_init();
    if (s.easy == nullptr) return "cannot start a web transfer (curl easy init failed)";
    CURL* e = s.easy;
    curl_easy_setopt(e, CURLOPT_URL, s.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &s);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, s.curlError);
    // No signals: a frame loop must not be interrupted by curl's resolver alarms.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, redirects == Redirects::Follow ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    // Local files are read by us; curl may only speak HTTP, so content can never reach other schemes.
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(e, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connectMs_);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, floorBytesPerSecond_);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, stallSeconds_);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &s);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &s);

    bool callerSetExpect = false;
    for (const auto& [name, value] : headers) {
      // "Name;" is curl's way to send a header with an empty value.
      const std::string line = value.empty() ? name + ";" : name + ": " + value;
      s.headerList = curl_slist_append(s.headerList, line.c_str());
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      callerSetExpect = callerSetExpect || lower == "expect";
    }
    if (putBody) {
      s.upload = std::move(*putBody);
      curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(e, CURLOPT_READFUNCTION, OnUploadRead);
      curl_easy_setopt(e, CURLOPT_READDATA, &s);
      curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, OnUploadSeek);
      curl_easy_setopt(e, CURLOPT_SEEKDATA, &s);
      curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(s.upload.size()));
      // Waiting for "100 Continue" costs a round trip (or a second) on servers that never send it.
      if (!callerSetExpect) s.headerList = curl_slist_append(s.headerList, "Expect:");
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, s.headerList);

    if (const CURLMcode rc = curl_multi_add_handle(multi_, e); rc != CURLM_OK) {
      ReleaseTransfer(s);
      return std::string("cannot start a web transfer: ") + curl_multi_strerror(rc);
    }
    return "";
  }

  void ResolveDeferred() {
    // Reads started by callbacks during this Poll wait for the next one, like any other request.
    auto due = std::move(deferred_);
    deferred_.clear();
    for (auto& s : due) {
      if (IsDone(*s)) continue;
      if (!s->deferredError.empty()) {
        Finish(*s, WebResult::ConnectionError, s->deferredError);
        continue;
      }
      FileContents read = ReadRegularFile(*s->localPath, s->maxBytes);
      if (read.whole) {
        s->body = std::move(read.bytes);
        s->code = 200;
        Finish(*s, WebResult::Success, "");
      } else {
        Finish(*s, WebResult::ConnectionError,
               "cannot open " + *s->localPath + (read.refused.empty() ? "" : ": " + read.refused));
      }
    }
  }

  void CollectFinished() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      WebRequestState* s = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&s));
      if (s != nullptr) Complete(*s, msg->data.result);
    }
  }

  void Complete(WebRequestState& s, CURLcode rc) {
    curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &s.code);
    char* location = nullptr;
    if (curl_easy_getinfo(s.easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr)
      s.redirectUrl = location;
    if (!s.tooLarge.empty()) {
      Finish(s, WebResult::ConnectionError, s.tooLarge);
    } else if (rc != CURLE_OK) {
      Finish(s, WebResult::ConnectionError, s.curlError[0] != '\0' ? s.curlError : curl_easy_strerror(rc));
    } else if (s.code >= 400) {
      Finish(s, WebResult::ProtocolError, s.statusLine.empty() ? "HTTP " + std::to_string(s.code) : s.statusLine);
    } else {
      Finish(s, WebResult::Success, "");
    }
  }

  void Fail(WebRequestState& s, const std::string& why) { Finish(s, WebResult::ConnectionError, why); }


  void FailAll(const std::string& why) {
    auto running = running_;
    for (auto& s : running) Fail(*s, why);
    auto deferred = deferred_;
    for (auto& s : deferred) Fail(*s, why);
  }

  // The one place a request ends: records the outcome and lets go of every resource it held.
  void Finish(WebRequestState& s, WebResult result, const std::string& error) {
    s.result = result;
    s.error = error;
    ReleaseTransfer(s);
    Remove(running_, &s);
    Remove(deferred_, &s);
  }

  void ReleaseTransfer(WebRequestState& s) {
    if (s.easy != nullptr) {
      curl_multi_remove_handle(multi_, s.easy);
      curl_easy_cleanup(s.easy);
      s.easy = nullptr;
    }
    if (s.headerList != nullptr) {
      curl_slist_free_all(s.headerList);
      s.headerList = nullptr;
    }
    s.upload.clear();
    s.upload.shrink_to_fit();
  }

  void Notify() {
    // Gather first, then call: a callback registered while these run waits for the next Poll.
    std::vector<std::pair<std::shared_ptr<WebRequestState>, std::vector<std::function<void(const WebRequest&)>>>> due;
    auto watched = std::move(watched_);
    watched_.clear();
    for (auto& s : watched) {
      if (IsDone(*s)) {
        s->watched = false;
        due.emplace_back(s, std::move(s->callbacks));
        s->callbacks.clear();
      } else {
        watched_.push_back(s);
      }
    }
    for (auto& [s, callbacks] : due) {
      const WebRequest handle(s);
      for (auto& callback : callbacks) {
        if (closed_) return;  // a callback destroyed the client: nothing more may run
        callback(handle);
      }
    }
  }

  CURLM* multi_ = nullptr;
  std::vector<std::shared_ptr<WebRequestState>> running_;
  std::vector<std::shared_ptr<WebRequestState>> deferred_;
  std::vector<std::shared_ptr<WebRequestState>> watched_;
  bool offline_ = false;
  bool closed_ = false;
  long connectMs_ = 10000;
  long stallSeconds_ = 15;
  long floorBytesPerSecond_ = kDefaultFloorBytesPerSecond;
};

// --- WebClient ---

WebClient::WebClient() : core_(std::make_shared<WebClientCore>()) {}
WebClient::~WebClient() { core_->Shutdown(); }

WebRequest WebClient::Get(std::string url, Headers headers, size_t maxBytes) {
  return core_->Start(std::move(url), std::move(headers), std::nullopt, Redirects::Follow, maxBytes);
}

WebRequest WebClient::Put(std::string url, std::string body, Headers headers, Redirects redirects) {
  return core_->Start(std::move(url), std::move(headers), std::move(body), redirects);
}

void WebClient::Poll() {
  // A callback may destroy this client; the core stays alive until the Poll that runs it returns.
  const std::shared_ptr<WebClientCore> keep = core_;
  keep->Poll();
}
void WebClient::SetOffline(bool offline) { core_->SetOffline(offline); }
bool WebClient::Offline() const { return core_->Offline(); }
void WebClient::SetTimeouts(long connectMs, long stallSeconds, long floorBytesPerSecond) {
  core_->SetTimeouts(connectMs, stallSeconds, floorBytesPerSecond);
}
size_t WebClient::Active() const { return core_->Active(); }

// --- WebRequest ---

bool WebRequest::isDone() const { return !state_ || IsDone(*state_); }

WebResult WebRequest::result() const { return state_ ? state_->result : WebResult::ConnectionError; }

std::string WebRequest::error() const { return state_ ? state_->error : "no request"; }

long WebRequest::responseCode() const { return state_ ? state_->code : 0; }

const std::string& WebRequest::body() const { return state_ ? state_->body : kEmpty; }

const std::string& WebRequest::url() const { return state_ ? state_->url : kEmpty; }

const std::string& WebRequest::redirectUrl() const { return state_ ? state_->redirectUrl : kEmpty; }

float WebRequest::downloadProgress() const {
  if (!state_) return 0;
  if (state_->result == WebResult::Success) return 1;
  if (state_->expectedBytes <= 0) return 0;
  return std::min(1.0f, static_cast<float>(state_->body.size()) / static_cast<float>(state_->expectedBytes));
}

void WebRequest::Abort() {
  if (!state_) return;
  if (auto core = state_->owner.lock()) core->Abort(*state_);
}

void WebRequest::OnDone(std::function<void(const WebRequest&)> callback) {
  if (!state_ || !callback) return;
  auto core = state_->owner.lock();
  if (!core) return;  // no Poll will ever come
  state_->callbacks.push_back(std::move(callback));
  core->Watch(state_);
}

}  // namespace engine

#include "tools/PackServer.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "content/PackTable.h"
#include "tools/BoundedHttpServer.h"
#include "tools/StopSignals.h"
#include "engine/base/FileBytes.h"

namespace tools {

namespace {

constexpr const char* kRemoteVersion = "34";
// Packs are only ever fetched; no request needs a body.
constexpr std::size_t kMaxBody = 64 * 1024;


bool IsPlatform(const std::string& p) { return p == "android" || p == "ios" || p == "windows"; }

// Why packsDir cannot be served, or nothing when it is a folder.
std::optional<std::string> PacksFolderFault(const std::filesystem::path& packsDir) {
  std::error_code ec;
  const auto status = std::filesystem::status(packsDir, ec);
  if (!std::filesystem::exists(status)) return "packs folder " + packsDir.string() + " does not exist";
  if (!std::filesystem::is_directory(status)) return "packs folder " + packsDir.string() + " is not a folder";
  return std::nullopt;
}

// The pack file for an id, or empty when the id is no plain name or the file is not a regular file
// directly inside packsDir (a symlink pointing elsewhere included).
std::filesystem::path PackFile(const std::filesystem::path& packsDir, const std::string& id) {
  if (!PackTable::IsValidPackId(id)) return {};
  std::error_code ec;
  auto dir = std::filesystem::canonical(packsDir, ec);
  if (ec) return {};
  auto file = std::filesystem::canonical(dir / id, ec);
  if (ec || file.parent_path() != dir || !std::filesystem::is_regular_file(file, ec)) return {};
  return file;
}

// The bytes of a path or method as one log field: control bytes, blanks, bytes beyond ASCII and
// the backslash itself become \xHH.
std::string LogField(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    if (c > ' ' && c < 0x7f && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0f]);
    }
  }
  return out;
}

// Every refusal says in a few words what it is, for a person trying the server by hand.
std::string RefusalText(int status) {
  switch (status) {
    case 400: return "bad request\n";
    case 404: return "not found\n";
    case 413: return "a pack request takes no body\n";
    case 414: return "request line too long\n";
  }
  return "request refused\n";
}

// A whole number of digits only; one too large for 64 bits reads as the largest, since only its
// size against the file's matters.
bool ReadDigits(std::string_view s, std::uint64_t& value) {
  if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return false;
  if (std::from_chars(s.data(), s.data() + s.size(), value).ec != std::errc())
    value = std::numeric_limits<std::uint64_t>::max();
  return true;
}

struct ByteRange {
  enum Kind { Whole, Part, Unsatisfiable } kind = Whole;
  std::uint64_t first = 0, last = 0;
};

// What a Range header asks of `size` bytes. Only a single byte range is served: several ranges, or a
// header that is no well-formed byte range at all, get the whole pack, as HTTP allows.
ByteRange ReadRange(std::string_view header, std::uint64_t size) {
  const std::size_t eq = header.find('=');
  if (eq == std::string_view::npos) return {};
  const std::string_view unit = header.substr(0, eq);
  std::string_view range = header.substr(eq + 1);
  if (unit.size() != 5 ||
      !std::equal(unit.begin(), unit.end(), "bytes", [](char a, char b) { return (a | 0x20) == b; }))
    return {};
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos || range.find(',') != std::string_view::npos) return {};
  std::uint64_t first = 0, last = 0;
  if (dash == 0) {  // the last N bytes
    if (!ReadDigits(range.substr(1), last)) return {};
    if (last == 0 || size == 0) return {ByteRange::Unsatisfiable};
    return {ByteRange::Part, size - std::min(last, size), size - 1};
  }
  if (!ReadDigits(range.substr(0, dash), first)) return {};
  const std::string_view lastText = range.substr(dash + 1);
  if (lastText.empty()) {
    last = std::numeric_limits<std::uint64_t>::max();
  } else if (!ReadDigits(lastText, last) || last < first) {
    return {};
  }
  if (first >= size) return {ByteRange::Unsatisfiable};
  return {ByteRange::Part, first, std::min(last, size - 1)};
}

void ServePack(const std::filesystem::path& packsDir, const httplib::Request& req, httplib::Response& res) {
  auto file = IsPlatform(req.matches[1]) ? PackFile(packsDir, req.matches[2]) : std::filesystem::path();
  std::optional<std::string> read = file.empty() ? std::nullopt : engine::ReadFileBytes(file);
  if (!read) {
    res.status = 404;
    res.set_content("no such pack\n", "text/plain");
    return;
  }
  std::string bytes = std::move(*read);
  const std::string size = std::to_string(bytes.size());
  res.set_header("Accept-Ranges", "bytes");
  const ByteRange range =
      req.has_header("Range") ? ReadRange(req.get_header_value("Range"), bytes.size()) : ByteRange{};
  switch (range.kind) {
    case ByteRange::Whole:
      res.set_content(std::move(bytes), "application/octet-stream");  // sets Content-Length
      return;
    case ByteRange::Part:
      res.status = 206;
      res.set_header("Content-Range",
                     "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" + size);
      res.set_content(bytes.substr(range.first, range.last - range.first + 1), "application/octet-stream");
      return;
    case ByteRange::Unsatisfiable:
      res.status = 416;
      res.set_header("Content-Range", "bytes */" + size);
      res.set_content("the pack has " + size + " bytes\n", "text/plain");
      return;
  }
}


}  // namespace

int RunPackServer(const std::filesystem::path& packsDir, int port, std::ostream& log, std::ostream& errors) {
  if (auto fault = PacksFolderFault(packsDir)) {
    errors << *fault << std::endl;
    return 1;
  }
  std::mutex logMutex;  // requests are logged from the server's worker threads
  auto logLine = [&](const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex);
    log << line << std::endl;
  };
  BoundedHttpServer server;
  server.Get(std::string("/") + kRemoteVersion + "/([^/]+)/([^/]+)",
             [&](const httplib::Request& req, httplib::Response& res) { ServePack(packsDir, req, res); });
  server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    res.set_content(RefusalText(res.status), "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  }));
  server.set_logger([&](const httplib::Request& req, const httplib::Response& res) {
    logLine(req.remote_addr + " " + LogField(req.method) + " " + LogField(req.path) + " " + std::to_string(res.status) +
            " " + std::to_string(res.body.size()));
  });
  server.set_payload_max_length(kMaxBody);

  // The library's default also sets SO_REUSEPORT, which would let a second server share the port
  // with one already running; a taken port must be an error instead.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  const int bound = server.Bind("127.0.0.1", port);
  if (bound <= 0) {
    errors << "cannot listen on 127.0.0.1:" << port << " (is another server using the port?)" << std::endl;
    return 1;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    errors << "cannot create the stop pipe" << std::endl;
    return 1;
  }
  std::thread watcher([&] {
    char b;
    while (read(fds[0], &b, 1) < 0 && errno == EINTR) {
    }
    server.Stop();
  });
  bool served = false;
  {
    StopSignals signals(fds[1]);
    logLine("listening on http://127.0.0.1:" + std::to_string(bound) + "/");
    served = server.Listen();
    char b = 0;
    [[maybe_unused]] ssize_t n = write(fds[1], &b, 1);  // wakes the watcher if no signal came
    watcher.join();
  }
  close(fds[0]);
  close(fds[1]);
  if (!served) {
    errors << "the server stopped accepting connections on 127.0.0.1:" << bound << std::endl;
    return 1;
  }
  logLine("stopped");
  return 0;
}

}  // namespace tools

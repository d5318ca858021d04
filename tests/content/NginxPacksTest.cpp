// Hosting packs on the real nginx with the location block of docs/nginx-packs.conf.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/TempDir.h"
#include "tools/PackTool.h"

namespace {

namespace fs = std::filesystem;

const fs::path kNginx = "/usr/sbin/nginx";
const fs::path kSource = TOBIN_SOURCE_DIR;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The sample's `location ^~ /34/ { ... }` block, braces matched, pointed at `packs`.
std::string SampleLocation(const fs::path& packs) {
  std::string conf = ReadAll(kSource / "docs/nginx-packs.conf");
  std::size_t start = conf.find("location ^~ /34/");
  if (start == std::string::npos) return {};
  std::size_t at = conf.find('{', start);
  int depth = 0;
  // The scan starts on the block's own '{', so depth is 1 after the first character and returns to
  // 0 only at the matching '}'; a nested pair goes to 2 and back to 1. The substr length `at + 1 -
  // start` then takes in that last brace.
  for (; at < conf.size(); ++at) {
    depth += conf[at] == '{' ? 1 : conf[at] == '}' ? -1 : 0;
    if (depth == 0) break;
  }
  std::string block = conf.substr(start, at + 1 - start);
  const std::string sampleDir = "/srv/tobin/packs/";
  std::size_t alias = block.find(sampleDir);
  if (alias == std::string::npos) return {};
  return block.replace(alias, sampleDir.size(), packs.string() + "/");
}

// Binding to port 0 makes the kernel choose an unused loopback port, which getsockname reads back.
// The socket is closed before returning because nginx has to bind the same number itself.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  close(s);
  return ntohs(addr.sin_port);
}

bool Accepts(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(s);
  return ok;
}

// Temp folders for every module this nginx was built with, so nothing touches /var/lib/nginx.
std::string TempPaths(const fs::path& dir) {
  // nginx writes its -V report to standard error, so without 2>&1 the pipe would stay empty and
  // every module below would look built in.
  FILE* p = popen((kNginx.string() + " -V 2>&1").c_str(), "r");
  std::string flags;
  for (char buf[512]; p && fgets(buf, sizeof buf, p);) flags += buf;
  if (p) pclose(p);
  std::string out = "  client_body_temp_path " + (dir / "body").string() + ";\n";
  // nginx refuses a whole configuration over one unknown directive, so a module that was left out
  // of the build must get no line here.
  for (const char* m : {"proxy", "fastcgi", "uwsgi", "scgi"})
    if (flags.find(std::string("--without-http_") + m + "_module") == std::string::npos)
      out += std::string("  ") + m + "_temp_path " + (dir / m).string() + ";\n";
  return out;
}

struct Fetched {
  long status = 0;
  std::string body, contentType, cacheControl;
};

// Works as libcurl's body callback and header callback alike, appending each chunk to the string
// behind `into`. Returning a number other than size * n would make libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t n, void* into) {
  static_cast<std::string*>(into)->append(data, size * n);
  return size * n;
}

// When the transfer itself fails, status stays 0, so a caller that expects 200 or 404 fails
// instead of reading an empty reply as an answer.
Fetched Fetch(const std::string& url) {
  Fetched f;
  std::string headers;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &f.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headers);
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);  // send "../" as written, as a hostile client would
  if (curl_easy_perform(curl) == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &f.status);
    char* type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    if (type) f.contentType = type;
  }
  curl_easy_cleanup(curl);
  std::size_t at = headers.find("Cache-Control: ");
  // 15 is the length of "Cache-Control: ". With the name at 100 and the '\r' at 136, the value is
  // the 136 - 100 - 15 = 21 characters of "public, max-age=86400".
  if (at != std::string::npos) f.cacheControl = headers.substr(at + 15, headers.find('\r', at) - at - 15);
  return f;
}

TEST(NginxPacksTest, SampleSiteServesBuiltPacks) {
  if (!fs::exists(kNginx)) GTEST_SKIP() << "nginx is not installed";
  testing_support::TempDir tmp;
  fs::path packs = tmp.path() / "packs";
  std::ostringstream out, err;
  ASSERT_EQ(tools::PackTool::Run({"build", "--sources", (kSource / "story").string(), "--pictures",
                                  (fs::path(TOBIN_BINARY_DIR) / "pictures").string(), "--table",
                                  (kSource / "assets/game.json").string(), "--out", packs.string()},
                                 out, err),
            0)
      << err.str();
  std::string location = SampleLocation(packs);
  ASSERT_FALSE(location.empty()) << "docs/nginx-packs.conf has no location ^~ /34/ with the sample alias";

  int port = FreePort();
  fs::path conf = tmp.path() / "nginx.conf", errors = tmp.path() / "error.log";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // fork. "daemon off" keeps nginx's master in the forked process, which is what makes the kill
  // and waitpid on `pid` reach it.
  std::ofstream(conf) << "daemon off;\nworker_processes 1;\npid " << (tmp.path() / "nginx.pid").string() << ";\nerror_log "
                      << errors.string() << ";\nevents { worker_connections 64; }\nhttp {\n  access_log "
                      << (tmp.path() / "access.log").string() << ";\n" << TempPaths(tmp.path())
                      << "  server {\n    listen 127.0.0.1:" << port << ";\n" << location << "\n  }\n}\n";

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(kNginx.c_str(), "nginx", "-p", tmp.path().c_str(), "-c", conf.c_str(), "-e", errors.c_str(), nullptr);
    _exit(127);
  }
  bool up = false;
  for (int i = 0; i < 500 && !up; ++i) {  // readiness, not a speed check: nginx starts in milliseconds
    // A child that has already exited, say over a bad configuration, ends the polling at once
    // instead of after 500 tries of 10 ms.
    if (waitpid(pid, nullptr, WNOHANG) == pid) break;
    up = Accepts(port);
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (up) {
    std::string base = "http://127.0.0.1:" + std::to_string(port);
    for (const char* platform : {"android", "ios", "windows"}) {
      SCOPED_TRACE(platform);
      Fetched f = Fetch(base + "/34/" + platform + "/pack-03");
      EXPECT_EQ(f.status, 200);
      EXPECT_EQ(f.body, ReadAll(packs / "pack-03"));
      EXPECT_EQ(f.contentType, "application/octet-stream");
      EXPECT_EQ(f.cacheControl, "public, max-age=86400");
    }
    // An unknown pack, a "../" path, an unknown platform, another leading number, a dot file and a
    // path without a platform. The empty Cache-Control shows that a miss does not get the one-day
    // lifetime (86400 s) that packs get.
    for (const char* path : {"/34/android/pack-99", "/34/android/../packs/pack-03", "/34/linux/pack-03", "/35/android/pack-03",
                             "/34/android/.pack-03", "/34/pack-03"}) {
      SCOPED_TRACE(path);
      Fetched f = Fetch(base + path);
      EXPECT_EQ(f.status, 404);
      EXPECT_EQ(f.cacheControl, "");
    }
  }
  // The server is stopped before the ASSERT below, which returns from the test when it fails; the
  // fetch checks above are EXPECTs, so they always get here.
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(up) << "nginx did not start:\n" << ReadAll(errors);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(errors);
}

}  // namespace

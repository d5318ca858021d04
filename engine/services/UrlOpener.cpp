#include "engine/services/UrlOpener.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace engine {
namespace {

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool IsSchemeChar(unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }

// Space and below, and DEL: whitespace and control characters.
bool HasControlOrSpace(std::string_view url) {
  return std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
}

// Writes errno to the pipe and leaves; only async-signal-safe calls after fork.
[[noreturn]] void ReportExecFailure(int fd) {
  int error = errno;
  ssize_t ignored = write(fd, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

}  // namespace

bool UrlOpener::IsAllowed(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  std::string_view scheme = url.substr(0, colon);
  if (!std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) { return IsSchemeChar(c); })) return false;
  if (HasControlOrSpace(url)) return false;
  std::string lower = LowerAscii(scheme);
  std::string_view rest = url.substr(colon + 1);
  if (lower == "mailto") return !rest.empty();
  // A web address needs a host: "http:" alone or "http:///x" would open something unintended.
  if (lower == "http" || lower == "https") return rest.size() > 2 && rest.substr(0, 2) == "//" && rest[2] != '/';
  return false;
}

bool UrlOpener::Open(const std::string& url) {
  bool opened = IsAllowed(url) && (launcher_ ? launcher_(url) : Launch(url));
  history_.emplace_back(url, opened);
  if (observer_) observer_(url, opened);
  return opened;
}

bool UrlOpener::Launch(const std::string& url) const {
  // Built before fork: the child may only make async-signal-safe calls.
  std::string program = program_;
  std::string address = url;
  char* argv[] = {program.data(), address.data(), nullptr};

  // The pipe closes on a successful exec, so the parent reads nothing; a failed exec sends errno.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (child == 0) {
    close(fds[0]);
    // Fork again so the opener is adopted by init: we never wait for it and leave no zombie.
    pid_t grandchild = fork();
    if (grandchild < 0) ReportExecFailure(fds[1]);
    if (grandchild > 0) _exit(0);
    execvp(argv[0], argv);
    ReportExecFailure(fds[1]);
  }
  close(fds[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  while ((got = read(fds[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(fds[0]);
  return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace engine

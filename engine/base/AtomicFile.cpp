#include "engine/base/AtomicFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string TempPrefix(const fs::path& target) { return target.filename().string() + ".tmp-"; }

std::string Failure(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// Writes all of `bytes`, syncs and closes; "" or the fault.
std::string WriteAndClose(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n < 0 ? errno : EIO;
      ::close(fd);
      return Failure("cannot write", error);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    int error = errno;
    ::close(fd);
    return Failure("cannot sync", error);
  }
  if (::close(fd) != 0) return Failure("cannot close", errno);
  return "";
}

}  // namespace

std::string AtomicFile::Write(const fs::path& target, std::string_view bytes) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return "cannot create the folder '" + folder.string() + "': " + ec.message();
  std::string pattern = (folder / (TempPrefix(target) + "XXXXXX")).string();
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return Failure("cannot create a temporary file in '" + folder.string() + "'", errno);
  if (std::string fault = WriteAndClose(fd, bytes); !fault.empty()) {
    fs::remove(pattern, ec);
    return fault;
  }
  if (std::rename(pattern.c_str(), target.c_str()) != 0) {
    int error = errno;
    fs::remove(pattern, ec);
    return Failure("cannot replace '" + target.string() + "'", error);
  }
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return "";
}

void AtomicFile::RemoveLeftovers(const fs::path& target) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = TempPrefix(target);
  std::error_code ec;
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind(prefix, 0) == 0) doomed.push_back(it->path());
  for (const fs::path& path : doomed) fs::remove(path, ec);
}

}  // namespace engine

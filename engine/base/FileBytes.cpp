/*
 * Reads a file through a POSIX descriptor into one string. ReadWholeFile tells a failed open from
 * a failed read with two flags, and ReadFileBytes folds both failures into an empty optional.
 */
#include "engine/base/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

namespace {

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

FileContents ReadWholeFile(const std::filesystem::path& file) {
  FileContents out;
  Descriptor d{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (d.fd < 0) return out;
  struct stat st {};
  if (::fstat(d.fd, &st) != 0 || S_ISDIR(st.st_mode)) return out;
  out.opened = true;
  // One byte more than the size, so the end shows in the first read; what has no size grows.
  constexpr std::size_t kUnknownSizeStep = 64 << 10;
  std::string bytes(S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : kUnknownSizeStep, '\0');
  std::size_t used = 0;
  for (;;) {
    // Growing before the read keeps the requested length above zero, since a zero-length read
    // would return 0 and pass for the end. A 10-byte file gets 11 bytes, so its end shows without
    // growing.
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(d.fd, bytes.data() + used, bytes.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return out;
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  out.bytes = std::move(bytes);
  out.whole = true;
  return out;
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& file) {
  FileContents contents = ReadWholeFile(file);
  if (!contents.whole) return std::nullopt;
  return std::move(contents.bytes);
}

}  // namespace engine

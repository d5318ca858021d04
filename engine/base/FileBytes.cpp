#include "engine/base/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace engine {

namespace {

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a folder";
  return "not a regular file";
}

}  // namespace

std::string FileContents::Fault() const {
  if (!refused.empty()) return refused;
  return opened ? "cannot be read" : "cannot be opened";
}

std::string NotARegularFile(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return "cannot be looked at";
  if (S_ISREG(st.st_mode)) return {};
  std::string kind = KindOf(st.st_mode);
  return kind == "not a regular file" ? kind : "is " + kind + ", not a regular file";
}

FileContents ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
  FileContents out;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, for ever.
  Descriptor d{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (d.fd < 0) return out;
  struct stat st {};
  if (::fstat(d.fd, &st) != 0 || S_ISDIR(st.st_mode)) return out;
  out.opened = true;
  if (!S_ISREG(st.st_mode)) {
    out.refused = NotARegularFile(d.fd);
    return out;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    out.refused = "is " + std::to_string(st.st_size) + " bytes, over the limit of " + std::to_string(maxBytes) + " bytes";
    return out;
  }
  // A regular file never blocks; the flag goes so that reads behave as always.
  ::fcntl(d.fd, F_SETFL, ::fcntl(d.fd, F_GETFL) & ~O_NONBLOCK);
  // One byte more than the size, so the end shows in the first read. A file that grows while it is
  // read is read up to the limit and refused past it.
  std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (bytes.size() > maxBytes) {
        out.refused = "grew past the limit of " + std::to_string(maxBytes) + " bytes while it was read";
        return out;
      }
      bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
    }
    const ssize_t n = ::read(d.fd, bytes.data() + used, bytes.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return out;
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  if (used > maxBytes) {
    out.refused = "grew past the limit of " + std::to_string(maxBytes) + " bytes while it was read";
    return out;
  }
  bytes.resize(used);
  out.bytes = std::move(bytes);
  out.whole = true;
  return out;
}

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

std::optional<std::string> ReadFileBytes(const std::filesystem::path& file, std::size_t maxBytes) {
  FileContents contents = ReadRegularFile(file, maxBytes);
  if (!contents.whole) return std::nullopt;
  return std::move(contents.bytes);
}

}  // namespace engine

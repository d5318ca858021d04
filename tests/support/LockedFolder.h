#pragma once
// Makes a folder refuse changes to its entries (no file created, removed or renamed in it) for the
// helper's lifetime, as a read-only disk would, and gives it back as it was.
//
// Permissions stop an ordinary user but not root, and tests may run as root. So: as an ordinary
// user the owner's write permission is taken away; as root the folder is marked immutable
// (FS_IMMUTABLE_FL, which needs CAP_LINUX_IMMUTABLE and a filesystem that keeps the flag). Either
// way the lock is proved by trying to create a file in it; where it cannot be had, locked() is
// false and why() says what stood in the way, for the test's skip message.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace testing_support {

class LockedFolder {
 public:
  explicit LockedFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    perms_ = std::filesystem::status(folder_, ec).permissions();
    if (ec) {
      why_ = "cannot look at " + folder_.string() + ": " + ec.message();
      return;
    }
    if (geteuid() != 0) {
      std::filesystem::permissions(folder_, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                std::filesystem::perms::others_write,
                                   std::filesystem::perm_options::remove, ec);
      if (ec)
        why_ = "cannot take write permission from " + folder_.string() + ": " + ec.message();
      else
        permsTaken_ = true;
    } else {
      SetImmutable(true);
    }
    if (why_.empty()) Prove();
    if (!locked_) Release();
  }
  ~LockedFolder() { Release(); }
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;

  bool locked() const { return locked_; }
  const std::string& why() const { return why_; }

 private:
  void SetImmutable(bool on) {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
      if (on) why_ = "cannot open " + folder_.string() + ": " + std::strerror(errno);
      return;
    }
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) immutable_ = on;
    }
    if (on && !immutable_)
      why_ = std::string("running as root, and marking the folder immutable failed (") + std::strerror(errno) +
             "): no way to make it refuse changes";
    ::close(fd);
  }
  void Prove() {
    const std::filesystem::path probe = folder_ / ".locked-folder-probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
      locked_ = true;
      return;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    why_ = "the folder still takes new files after locking it";
  }
  void Release() {
    if (immutable_) SetImmutable(false);
    if (permsTaken_) {
      std::error_code ec;
      std::filesystem::permissions(folder_, perms_, std::filesystem::perm_options::replace, ec);
      permsTaken_ = false;
    }
    locked_ = false;
  }

  std::filesystem::path folder_;
  std::filesystem::perms perms_ = std::filesystem::perms::unknown;
  bool immutable_ = false;
  bool permsTaken_ = false;
  bool locked_ = false;
  std::string why_;
};

}  // namespace testing_support

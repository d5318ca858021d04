#pragma once
// A small disk of its own for a test: a tmpfs of the given size mounted on a fresh folder, for
// tests of what happens when the disk fills up. Mounting needs the privilege to mount (root in the
// machine's own namespace); where it is missing, `mounted()` is false and `why()` says so, for
// the test to skip with.
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace testing_support {

class SmallDisk {
 public:
  explicit SmallDisk(std::size_t bytes) {
    path_ = dir_.path() / "disk";
    std::filesystem::create_directories(path_);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tobin-test", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
      mounted_ = true;
    else
      why_ = "cannot mount a " + std::to_string(bytes) + "-byte tmpfs here (" + std::strerror(errno) +
             "); the full-disk test needs the privilege to mount";
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::filesystem::path& path() const { return path_; }

  std::uintmax_t FreeBytes() const {
    struct statvfs s {};
    if (::statvfs(path_.c_str(), &s) != 0) return 0;
    return static_cast<std::uintmax_t>(s.f_bavail) * s.f_frsize;
  }
  // Fills the disk with `file` until at most `leave` bytes are free.
  void FillLeaving(const std::filesystem::path& file, std::uintmax_t leave) const {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    const std::string block(4096, 'f');
    while (FreeBytes() > leave && out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
    }
  }

 private:
  TempDir dir_;
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace testing_support

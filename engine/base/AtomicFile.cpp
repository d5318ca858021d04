/*
 * Replaces a file as a whole: the bytes go to a temporary file in the target's folder, are synced,
 * and the file is then renamed over the target. A failure up to and including the rename leaves
 * the old target in place and removes the temporary file. Faults come back as text, with "" for
 * success. RemoveLeftovers clears temporary files that an interrupted write left behind.
 */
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

// Shared by Write and RemoveLeftovers, which must agree on it: "save.json" gives "save.json.tmp-".
std::string TempPrefix(const fs::path& target) { return target.filename().string() + ".tmp-"; }

// A bare file name has no parent path, and "." keeps its temporary file in the working directory.
fs::path FolderOf(const fs::path& target) { return target.has_parent_path() ? target.parent_path() : fs::path("."); }

std::string Failure(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// Writes all of `bytes`, syncs and closes; "" or the fault.
std::string WriteAndClose(int fd, std::string_view bytes, const fs::path& temp) {
  const std::string name = "'" + temp.string() + "'";
  std::size_t done = 0;
  while (done < bytes.size()) {
    // One call may take only part: if 4096 of 10000 bytes go out, the next call starts at offset
    // 4096 with 5904 left.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A return of 0 sets no errno, so EIO stands in. The code is saved before close, which may
      // overwrite errno.
      int error = n < 0 ? errno : EIO;
      ::close(fd);
      return Failure("cannot write " + name, error);
    }
    done += static_cast<std::size_t>(n);
  }
  // Comes before the rename; otherwise a crash could leave the target's name on a file whose
  // contents never reached the device.
  if (::fsync(fd) != 0) {
    int error = errno;
    ::close(fd);
    return Failure("cannot sync " + name, error);
  }
  if (::close(fd) != 0) return Failure("cannot close " + name, errno);
  return "";
}

// A rename is durable only once the folder holding the new name is on the device too.
void SyncFolder(const fs::path& folder) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Faults are ignored here, as the target has already been replaced by this time.
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

}  // namespace

std::string AtomicFile::Write(const fs::path& target, std::string_view bytes) { return Write(target, bytes, Options{}); }

std::string AtomicFile::Write(const fs::path& target, std::string_view bytes, const Options& options) {
  const fs::path folder = FolderOf(target);
  std::error_code ec;
  if (options.createFolders) {
    fs::create_directories(folder, ec);
    if (ec) return "cannot create the folder '" + folder.string() + "': " + ec.message();
  }
  std::string temp;
  int fd = -1;
  if (options.uniqueTemp) {
    temp = (folder / ((options.tempName.empty() ? TempPrefix(target) : options.tempName) + "XXXXXX")).string();
    // mkstemp writes the name it chose into `temp`, so the later steps use the real path. It
    // creates the file for its owner only, and the target takes over that mode.
    fd = ::mkstemp(temp.data());
    if (fd < 0) return Failure("cannot create a temporary file in '" + folder.string() + "'", errno);
  } else {
    temp = (folder / (options.tempName.empty() ? target.filename().string() + ".tmp" : options.tempName)).string();
    // A fixed name reuses and empties whatever an earlier write left, so two writers must not
    // share it at the same time.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Failure("cannot create '" + temp + "'", errno);
  }
  if (std::string fault = WriteAndClose(fd, bytes, temp); !fault.empty()) {
    fs::remove(temp, ec);
    return fault;
  }
  // At this point the new file is complete and synced, while the target still holds its old
  // contents.
  if (options.beforeRename) options.beforeRename();
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    int error = errno;
    fs::remove(temp, ec);
    return Failure("cannot replace '" + target.string() + "'", error);
  }
  SyncFolder(folder);
  return "";
}

// Goes by the default unique names alone: "save.json.tmp" or a custom tempName is not matched. A
// write still under way has a matching name too, so this must not run beside one.
void AtomicFile::RemoveLeftovers(const fs::path& target) {
  const fs::path folder = FolderOf(target);
  const std::string prefix = TempPrefix(target);
  std::error_code ec;
  std::vector<fs::path> doomed;
  // Collects first and deletes afterwards, so the folder does not change while it is being walked.
  // A missing folder sets `ec` and leaves nothing to do.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind(prefix, 0) == 0) doomed.push_back(it->path());
  for (const fs::path& path : doomed) fs::remove(path, ec);
}

}  // namespace engine

// Reading a whole file in one piece: every byte of what is there, and a clear "no" for what is not a
// readable file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "engine/base/FileBytes.h"
#include "support/TempDir.h"

using engine::ReadFileBytes;
using engine::ReadWholeFile;

namespace {

std::string Bytes(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
  return s;
}

void Write(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(FileBytesTest, ARegularFileReadsToItsLastByte) {
  testing_support::TempDir dir;
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{3u << 20}}) {
    const auto file = dir.path() / ("f" + std::to_string(size));
    const std::string bytes = Bytes(size);  // NUL bytes and every other value included
    Write(file, bytes);
    const engine::FileContents read = ReadWholeFile(file);
    EXPECT_TRUE(read.opened && read.whole) << size;
    EXPECT_TRUE(read.bytes == bytes) << size << " bytes written, " << read.bytes.size() << " read";
    EXPECT_EQ(ReadFileBytes(file), bytes) << size;
  }
}

TEST(FileBytesTest, AMissingFileOrAFolderCannotBeOpened) {
  testing_support::TempDir dir;
  for (const auto& path : {dir.path() / "missing", dir.path(), dir.path() / "missing" / "below"}) {
    const engine::FileContents read = ReadWholeFile(path);
    EXPECT_FALSE(read.opened) << path;
    EXPECT_FALSE(read.whole) << path;
    EXPECT_TRUE(read.bytes.empty()) << path;
    EXPECT_EQ(ReadFileBytes(path), std::nullopt) << path;
  }
}

// A pipe has no size beforehand: its bytes arrive until the writer closes it, well past the first
// step the reader grows by.
TEST(FileBytesTest, WhatHasNoSizeIsReadUntilItsEnd) {
  testing_support::TempDir dir;
  const auto fifo = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string bytes = Bytes(300 << 10);
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + at, std::min<std::size_t>(bytes.size() - at, 10000));
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  const engine::FileContents read = ReadWholeFile(fifo);
  writer.join();
  EXPECT_TRUE(read.opened && read.whole);
  EXPECT_TRUE(read.bytes == bytes) << read.bytes.size() << " of " << bytes.size() << " bytes";
}

// What the app reads from its data folder or its command line is opened without blocking and read
// only as a regular file within its limit: a FIFO with no writer, a device and a file past the
// limit are refused at once, unread, with why.
TEST(FileBytesTest, ReadRegularFileRefusesWhatIsNotAFileOrIsTooLarge) {
  testing_support::TempDir dir;
  const auto fifo = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto sparse = dir.path() / "huge";
  {
    const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{3} << 30), 0);  // 3 GiB that take no room on the disk
    ::close(fd);
  }
  const auto small = dir.path() / "small";
  Write(small, "1234567890");
  struct Case {
    std::filesystem::path file;
    std::size_t limit;
    const char* refused;
  } cases[] = {
      {fifo, 1 << 20, "is a FIFO, not a regular file"},
      {"/dev/zero", 1 << 20, "is a character device, not a regular file"},
      {sparse, std::size_t{16} << 20, "is 3221225472 bytes, over the limit of 16777216 bytes"},
      {small, 9, "is 10 bytes, over the limit of 9 bytes"},
  };
  for (const Case& c : cases) {
    const engine::FileContents read = engine::ReadRegularFile(c.file, c.limit);
    EXPECT_TRUE(read.opened) << c.file;
    EXPECT_FALSE(read.whole) << c.file;
    EXPECT_TRUE(read.bytes.empty()) << c.file;
    EXPECT_EQ(read.refused, c.refused) << c.file;
    EXPECT_EQ(read.Fault(), c.refused) << c.file;
    EXPECT_EQ(engine::ReadFileBytes(c.file, c.limit), std::nullopt) << c.file;
  }
  EXPECT_EQ(engine::ReadFileBytes(small, 10), "1234567890") << "a file at its limit reads";
  EXPECT_EQ(engine::ReadRegularFile(dir.path() / "missing").Fault(), "cannot be opened");
}

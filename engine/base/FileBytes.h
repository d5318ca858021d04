#pragma once
// The whole of a file, as the code reads every file it takes in one piece (configuration, level
// packs, built-in pictures, the cache's entries, recorded scripts).
//
// The file's size is taken first, so a pack of megabytes is one allocation and one read, not a
// string grown a character at a time (that was several milliseconds of every start). Files whose
// size is not known beforehand (pipes, /proc) are read until their end as well. A folder is not a
// file: it cannot be opened. Reads interrupted by a signal are resumed.
//
// What the app takes from its data folder, from the command line or from its own files is read with
// ReadRegularFile (or ReadFileBytes): opened without blocking and read only when it is a regular file
// within a size limit, so a FIFO or a device in a file's place cannot hang the start and a file of
// gigabytes is refused before a byte of it is read.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct FileContents {
  bool opened = false;  // false: missing, a folder, or not ours to read
  bool whole = false;   // true: opened and read to its end; false: a read failed part way
  std::string bytes;    // every byte when `whole`, empty otherwise
  // Set when the file was there but refused unread: why, naming the limit ("is a FIFO, not a
  // regular file", "is 3221225472 bytes, over the limit of 16777216 bytes").
  std::string refused;

  // What a fault line says after the file's name: "cannot be opened", "cannot be read" or why it was refused.
  std::string Fault() const;
};

// The largest file read unless a caller gives its own limit: a level pack's largest payload and
// its header.
inline constexpr std::size_t kDefaultMaxFileBytes = (std::size_t{256} << 20) + 20;

// Any file, pipes included, read to its end (a caller that knows its input is a stream).
FileContents ReadWholeFile(const std::filesystem::path& file);

// A regular file of at most maxBytes, opened without blocking; anything else is refused unread.
FileContents ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes = kDefaultMaxFileBytes);

// The bytes of a regular file of at most maxBytes read whole, or nothing when it could not be
// opened, was refused or could not be read through.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file, std::size_t maxBytes = kDefaultMaxFileBytes);

// For a file the app writes in its data folder: whether the descriptor is a regular file (a FIFO
// opened for writing with O_NONBLOCK fails at once instead of waiting for a reader). Empty when it
// is; otherwise why not.
std::string NotARegularFile(int fd);

}  // namespace engine

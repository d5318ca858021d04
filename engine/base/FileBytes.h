#pragma once
// The whole of a file, as the code reads every file it takes in one piece (configuration, level
// packs, built-in pictures, the cache's entries, recorded scripts).
//
// The file's size is taken first, so a pack of megabytes is one allocation and one read, not a
// string grown a character at a time (that was several milliseconds of every start). Files whose
// size is not known beforehand (pipes, /proc) are read until their end as well. A folder is not a
// file: it cannot be opened. Reads interrupted by a signal are resumed.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct FileContents {
  bool opened = false;  // false: missing, a folder, or not ours to read
  bool whole = false;   // true: opened and read to its end; false: a read failed part way
  std::string bytes;    // every byte when `whole`, empty otherwise
};

FileContents ReadWholeFile(const std::filesystem::path& file);

// The bytes of a file read whole, or nothing when it could not be opened or read through.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file);

}  // namespace engine

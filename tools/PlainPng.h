#pragma once
// PlainPng: a rasterised picture written again with no row filters. The rasteriser filters each
// row (mostly "up" and "Paeth"), which costs the reader more time to undo than it saves in size on
// flat drawings: a phone-sized background decodes in about a third of the time once plain, for a
// few per cent more bytes. The pixels, size and colour type stay exactly as they were.
#include <filesystem>
#include <string>

namespace tools {

class PlainPng {
 public:
  // Rewrites `file` in place; false and why in `error` (the file is left as it was).
  static bool Rewrite(const std::filesystem::path& file, std::string& error);
};

}  // namespace tools

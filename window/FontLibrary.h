#pragma once
// FontLibrary: the DejaVu faces the window writes with (fonts-dejavu-core), opened once per face and
// pixel size and kept for the window's life. The folder is found among the usual places of the
// Debian package; a missing face is a start-up failure naming the package.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "window/Sdl.h"

namespace app::window {

enum class Face { Sans, SansBold, Mono };

class FontLibrary {
 public:
  // Throws std::runtime_error naming the missing file and the package that brings it.
  FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Null (and SDL_ttf's message in `error`) when the face cannot be opened at that size.
  TTF_Font* Get(Face face, int pixelSize, std::string* error = nullptr);
  const std::filesystem::path& folder() const { return folder_; }

  // The folder holding DejaVuSans.ttf, if any of the usual ones does.
  static std::optional<std::filesystem::path> FindFolder();

 private:
  std::filesystem::path File(Face face) const;
  std::filesystem::path folder_;
  std::map<std::pair<Face, int>, FontHandle> open_;
};

}  // namespace app::window

/*
 * Finds the font folder at construction and checks that every face is there, so a missing file
 * stops start-up rather than a later draw. After that, fonts are opened on first use and served
 * from a map.
 */
#include "window/FontLibrary.h"

#include <stdexcept>
#include <system_error>

namespace app::window {

namespace {

const char* FileName(Face face) {
  switch (face) {
    case Face::SansBold: return "DejaVuSans-Bold.ttf";
    case Face::Mono: return "DejaVuSansMono.ttf";
    case Face::Sans: break;
  }
  return "DejaVuSans.ttf";
}

}  // namespace

std::optional<std::filesystem::path> FontLibrary::FindFolder() {
  for (const char* candidate : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF"}) {
    // The error code overload reports an unreadable path as a failed test instead of throwing, so
    // the search goes on to the next folder.
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::path(candidate) / "DejaVuSans.ttf", ec)) return candidate;
  }
  return std::nullopt;
}

FontLibrary::FontLibrary() {
  auto folder = FindFolder();
  if (!folder) throw std::runtime_error("the DejaVu fonts are missing (DejaVuSans.ttf): install fonts-dejavu-core (scripts/setup.sh)");
  folder_ = *folder;
  for (Face face : {Face::Sans, Face::SansBold, Face::Mono}) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(File(face), ec))
      throw std::runtime_error("the DejaVu font " + File(face).string() + " is missing: install fonts-dejavu-core (scripts/setup.sh)");
  }
}

std::filesystem::path FontLibrary::File(Face face) const { return folder_ / FileName(face); }

// The font stays in open_, so callers must not close the pointer they get. A failed open is not
// stored, and the next call for that face and size tries again.
TTF_Font* FontLibrary::Get(Face face, int pixelSize, std::string* error) {
  auto key = std::pair{face, pixelSize};
  if (auto it = open_.find(key); it != open_.end()) return it->second.get();
  FontHandle font(TTF_OpenFont(File(face).c_str(), pixelSize));
  if (!font) {
    if (error) *error = "cannot open " + File(face).string() + " at " + std::to_string(pixelSize) + " px: " + TTF_GetError();
    return nullptr;
  }
  return open_.emplace(key, std::move(font)).first->second.get();
}

}  // namespace app::window

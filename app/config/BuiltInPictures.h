#pragma once
// A pictures file among the app's built-in files: a content bundle of sprites with their PNG bytes,
// made by the content tool (tobin-pack build --included-out) from a folder of drawings, and named by
// the game.json section whose pictures it carries (home.picturesFile, playerServices.picturesFile).
// A section holds its pictures by name until they are taken from the file at start; a file that
// is missing or unreadable, or lacks a picture the section names, stops the start with a message
// naming the file and the field.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/ContentBundle.h"
#include "engine/base/ContentError.h"

namespace app {

// The bundle of `file`; throws engine::ContentError naming it (and `whose` pictures it should hold)
// when it cannot be read, or the bundle's own error when it is not a sound bundle.
std::shared_ptr<engine::ContentBundle> ReadBuiltInPictures(const std::filesystem::path& file, const std::string& whose);

// Reads `file` and gives its sprites to `section.TakePictures(find, source)`, whose faults have a
// `field` and a `what`; throws engine::ContentError for the first fault.
template <class Section>
void TakeBuiltInPictures(const std::filesystem::path& file, const std::string& whose, Section& section) {
  auto pictures = ReadBuiltInPictures(file, whose);
  auto faults = section.TakePictures(pictures->SpriteFinder(), file.string());
  if (!faults.empty()) throw engine::ContentError(file.string() + ": -: " + faults.front().field + ": " + faults.front().what);
}

}  // namespace app

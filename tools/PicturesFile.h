#pragma once
// A pictures file of the app's built-in files, as the content tool makes and checks it: every sprite
// of SOURCES/sprites.json, drawn as SOURCES/art/NAME.svg and rasterised by the build to
// PICTURES/NAME.png, checked as the story's sprites are (SpritePictures) and carried with its PNG
// bytes; and each picture the game.json section the file serves names must be one of them. The
// section is any type with the game's own TakePictures(find, source), whose faults have a `field`
// (from the file's top) and a `what`, so the tool accepts what the game accepts: the home
// (HomeContent) and the screen (app::ServicesConfig).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ContentBundle.h"
#include "tools/PackFault.h"

namespace tools {

// The sprites of a pictures folder with their PNG bytes, in name order; `declared` finds a sprite
// sprites.json declares (whether or not its picture passed), `declaredIn` names that file.
struct PicturesSource {
  std::vector<engine::BundleAsset> assets;
  engine::ContentBundle::SpriteLookup declared;
  std::string declaredIn;

  static PicturesSource Load(const std::filesystem::path& sourcesDir, const std::filesystem::path& picturesDir,
                             std::vector<PackFault>& faults);
};

// The assets of the pictures file of `section` (read from `configFile`); faults for a broken
// sprites file, drawing or picture, and for a picture the section names that no sprite declares.
template <class Section>
std::vector<engine::BundleAsset> PicturesFileAssets(const Section& section, const std::filesystem::path& configFile,
                                                    const std::filesystem::path& sourcesDir, const std::filesystem::path& picturesDir,
                                                    std::vector<PackFault>& faults) {
  PicturesSource source = PicturesSource::Load(sourcesDir, picturesDir, faults);
  // Named but not declared; a declared sprite whose drawing is at fault has its own line already.
  Section named = section;
  for (const auto& f : named.TakePictures(source.declared, source.declaredIn))
    faults.push_back(PackFault::OfTable({configFile.string(), f.field, f.what}));
  return std::move(source.assets);
}

// The bundle of a written pictures file (its bytes, named `file`), or a fault when it is not one.
std::shared_ptr<engine::ContentBundle> ReadPicturesFile(const std::string& bytes, const std::string& file, std::vector<PackFault>& faults);

// The faults of a written pictures file for `section`, read as the game reads it.
template <class Section>
std::vector<PackFault> CheckPicturesFile(const std::string& bytes, const std::string& file, const Section& section) {
  std::vector<PackFault> faults;
  auto pictures = ReadPicturesFile(bytes, file, faults);
  if (!pictures) return faults;
  Section taken = section;
  for (const auto& f : taken.TakePictures(pictures->SpriteFinder(), file)) faults.push_back({file, "-", f.field, f.what});
  return faults;
}

}  // namespace tools

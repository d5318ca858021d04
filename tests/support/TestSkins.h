#pragma once
// The skins' models file and the hero as the content tool builds them from the shipped sources
// (story/hero, with the skins' pictures the build rasterised), compiled in the test's own process:
// what the app reads from its built-in files and what every pack's scenes carry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ContentComponents.h"
#include "economy/SkinContentComponents.h"
#include "engine/assets/ContentBundle.h"
#include "tools/HeroCompiler.h"
#include "tools/SkinPictureCheck.h"

namespace testing_support {

inline const tools::HeroSources& ShippedHeroSources() {
  static const tools::HeroSources sources = [] {
    RegisterContentComponents();
    RegisterSkinContentComponents();
    std::vector<tools::PackFault> faults;
    tools::HeroSources s = tools::HeroCompiler::CompileDirectory(std::filesystem::path(TOBIN_SOURCE_DIR) / "story", faults);
    for (auto& f : faults) ADD_FAILURE() << f.Line();
    return s;
  }();
  return sources;
}

// The bytes of the models file: the models, then the skins' pictures.
inline std::string ShippedSkinModelsFile() {
  std::vector<tools::PackFault> faults;
  std::vector<engine::BundleAsset> assets = ShippedHeroSources().skinAssets;
  for (auto& picture : tools::SkinPictureAssets(ShippedHeroSources(), std::filesystem::path(TOBIN_SOURCE_DIR) / "story/hero",
                                                std::filesystem::path(TOBIN_BINARY_DIR) / "pictures/hero", faults))
    assets.push_back(std::move(picture));
  for (auto& f : faults) ADD_FAILURE() << f.Line();
  return engine::ContentBundle::Write(assets);
}

inline std::shared_ptr<const engine::ContentBundle> ShippedSkinModels() {
  static const std::shared_ptr<const engine::ContentBundle> models = [] {
    RegisterContentComponents();
    RegisterSkinContentComponents();
    return std::shared_ptr<const engine::ContentBundle>(engine::ContentBundle::Read(ShippedSkinModelsFile(), "skins"));
  }();
  return models;
}

}  // namespace testing_support

// Feeds arbitrary bytes to the content bundle reader. A refusal (ContentError) is the expected
// answer to nearly every input; anything else escaping, a crash or a sanitizer report is a fault.
// A bundle that is accepted must also be usable: every template it holds is built into a world.
//
// An input that starts with '{' is taken as a payload and framed with a correct header first;
// otherwise mutations would almost never get past the checksum to the JSON and content readers.
// The seed corpus (tests/fuzz/corpus/) holds such payloads as plain JSON.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/ContentComponents.h"
#include "economy/SkinContentComponents.h"
#include "core/LevelAsset.h"
#include "content/LevelSO.h"
#include "engine/assets/ContentBundle.h"
#include "engine/scene/World.h"
#include "tests/support/BundleParts.h"

namespace {

bool Setup() {
  RegisterContentComponents();
  RegisterSkinContentComponents();
  RegisterLevelAssetKind();
  return true;
}

void Use(const engine::ContentBundle& bundle) {
  engine::World world;
  for (const std::string& name : bundle.AssetNames()) {
    if (auto level = bundle.LoadAsset<LevelSO>(name)) {
      for (const Stage& stage : level->stages)
        if (stage.pdIntro) engine::ComponentRegistry::Instantiate(world, *stage.pdIntro, nullptr, level->findSprite);
    } else if (auto t = bundle.FindTemplate(name)) {
      engine::ComponentRegistry::Instantiate(world, *t, nullptr, bundle.SpriteFinder());
    }
  }
  world.Step(0.5);
  world.Clear();
}

std::string Framed(std::string_view document) { return testing_support::JoinBundle({engine::ContentBundle::kFormatVersion, std::string(document), ""}); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = Setup();
  (void)ready;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string bytes = !input.empty() && input.front() == '{' ? Framed(input) : std::string(input);
  try {
    auto bundle = engine::ContentBundle::Read(bytes, "fuzz");
    Use(*bundle);
  } catch (const engine::ContentError&) {
  }
  return 0;
}

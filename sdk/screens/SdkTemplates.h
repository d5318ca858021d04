#pragma once
// SdkTemplates: the SDK's scene templates, found by name: "ABTestCanvas", "ABTestElement" and
// "ABTestGroupButton" (the A/B debug panel) and "DataCanvas" (the consent screen).
//
// They are built in code rather than read from content: their components are the SDK's own, which
// no level pack may create, and their buttons are wired to those components where they are built.
// Each instance is a fresh object tree with the template's root name.
//
// Instantiate builds the whole tree under `parent` (nullptr: a new root of the scene) and then
// creates its components (Awake, then OnEnable for the active ones), parents first, as a loaded
// template's instance is created; when it returns, the instance is awake. Called while an outer
// World::BuildScope is open, creation waits for that scope to close, as every object made in it
// does. An unknown name gives null and an ERROR line. Main thread only.
#include <string_view>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace Tandem {

class SdkTemplates {
 public:
  static engine::GameObject* Instantiate(engine::World& world, std::string_view name,
                                         engine::GameObject* parent = nullptr);
  static bool Has(std::string_view name);
};

}  // namespace Tandem

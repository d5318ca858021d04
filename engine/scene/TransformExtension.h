#pragma once
// TransformExtension::FindDeepChild: the name search that skins use to find a figure's bones.
//
// Contract: breadth-first from `aParent` itself. Each node's name is compared with `aName` by the
// part after the last ':' (a rig prefix such as "mixamorig:" is ignored; a name without one is
// compared whole), with ASCII letters folded to lower case and every other byte compared as it
// is. The shallowest match wins; among matches of one depth, the one met first in child order.
// Inactive nodes are searched like active ones. Null when nothing matches (or `aParent` is null).
// Allocates one queue per call; main thread only, like the scene it walks.
#include <string_view>

namespace engine {

class GameObject;

class TransformExtension {
 public:
  static GameObject* FindDeepChild(GameObject* aParent, std::string_view aName);
  // The two names match under the rule above.
  static bool SameBoneName(std::string_view a, std::string_view b);
};

}  // namespace engine

// The name search skins bind by, and the skinned mesh renderer as data: swaps that stick on an
// inactive object, a shared mesh that outlives its holders' swaps, empty bone slots.
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/SkinnedMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TransformExtension.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

struct SkinnedMeshTest : ::testing::Test {
  World world;
  // root
  //   Hips            (inactive)
  //     Spine
  //       Head
  //     mixamorig:LeftUpLeg
  //   Head            (depth 1)
  //   hand
  //   Hand            (same depth, later)
  GameObject* root = world.CreateObject("Root");
  GameObject* hips = world.CreateObject("Hips", root, false);
  GameObject* spine = world.CreateObject("Spine", hips);
  GameObject* deepHead = world.CreateObject("Head", spine);
  GameObject* leg = world.CreateObject("mixamorig:LeftUpLeg", hips);
  GameObject* shallowHead = world.CreateObject("Head", root);
  GameObject* hand = world.CreateObject("hand", root);
  GameObject* handToo = world.CreateObject("Hand", root);
};

TEST_F(SkinnedMeshTest, FindDeepChildSearchesBreadthFirstFromTheParentByTheNameAfterTheLastColon) {
  const std::pair<const char*, GameObject*> cases[] = {
      {"Root", root},                          // the parent itself
      {"Head", shallowHead},                   // depth 1 wins over depth 3, which a depth-first walk meets first
      {"rig:HEAD", shallowHead},               // prefix and case ignored
      {"Spine", spine},                        // under an inactive node
      {"LeftUpLeg", leg},                      // the node's prefix ignored
      {"other:rig:leftupleg", leg},            // only the part after the last colon counts
      {"HAND", hand},                          // equally deep: the first in child order
      {"Hand", hand},
      {"Arm", nullptr},
      {"", nullptr},
      {"Hips:", nullptr},                      // nothing after the colon: no name to match
  };
  for (const auto& [name, expected] : cases) {
    GameObject* found = TransformExtension::FindDeepChild(root, name);
    EXPECT_EQ(found, expected) << name << " found " << (found ? found->Path() : "nothing");
  }
  EXPECT_EQ(TransformExtension::FindDeepChild(hips, "Head"), deepHead) << "the search starts at its parent";
  EXPECT_EQ(TransformExtension::FindDeepChild(nullptr, "Head"), nullptr);
}

// Only A to Z fold; other bytes (UTF-8 letters among them) must be equal as they are.
TEST_F(SkinnedMeshTest, BoneNamesFoldOnlyAsciiLetters) {
  EXPECT_TRUE(TransformExtension::SameBoneName("mixamorig:Hips", "HIPS"));
  EXPECT_TRUE(TransformExtension::SameBoneName("a:b:Neck_01", "neck_01"));
  EXPECT_FALSE(TransformExtension::SameBoneName("Kopf\xC3\x84", "kopf\xC3\xA4")) << "Ä and ä are not ASCII";
  EXPECT_FALSE(TransformExtension::SameBoneName("Hips", "Hips "));
  EXPECT_FALSE(TransformExtension::SameBoneName("[ips", "{ips")) << "punctuation next to the letters does not fold";
}

TEST_F(SkinnedMeshTest, AMeshSwapOnAnInactiveObjectSticksAndTheRootBoneStays) {
  GameObject* part = world.CreateObject("Cap", root, false);
  auto* renderer = part->AddComponent<SkinnedMeshRenderer>();
  renderer->rootBone = hips;
  auto first = std::make_shared<Mesh>();
  auto second = std::make_shared<Mesh>();
  std::weak_ptr<const Mesh> firstAlive = first;
  renderer->sharedMesh = first;
  first.reset();
  ASSERT_FALSE(firstAlive.expired()) << "the renderer shares the mesh's ownership";
  renderer->sharedMesh = second;
  renderer->bones = {spine->ref(), {}, leg->ref()};
  EXPECT_TRUE(firstAlive.expired()) << "and lets go of it on a swap";
  part->SetActive(true);
  part->SetActive(false);
  part->SetActive(true);
  EXPECT_EQ(renderer->sharedMesh, second);
  ASSERT_EQ(renderer->bones.size(), 3u);
  EXPECT_EQ(renderer->bones[0].get(), spine);
  EXPECT_EQ(renderer->bones[1].get(), nullptr) << "an empty slot stays empty";
  EXPECT_EQ(renderer->bones[2].get(), leg);
  EXPECT_EQ(renderer->rootBone.get(), hips);
  world.DestroyImmediate(leg);
  EXPECT_EQ(renderer->bones[2].get(), nullptr) << "a destroyed bone reads empty";
}

}  // namespace

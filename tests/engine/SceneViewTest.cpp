/*
 * Checks what SceneView draws from a World and what a tap on that drawing reaches. The tests build
 * a small object tree, call Build to get a DrawList, and compare its items with values worked out
 * by hand. A list is a snapshot, so a test that changes the world builds again before it looks.
 * The first tests cover order, visibility, alpha and rectangles, the middle ones cover masks and
 * taps, and the last two cover the matrices that carry a skinned mesh with its bones. Tap checks
 * ask the list for its topmost item and also send the tap through Input, so the two must agree.
 */
#include "engine/render/SceneView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/render/Input.h"
#include "engine/scene/LayoutUnit.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// The canvas is made by a member initializer that calls into world, so world has to stay declared
// before it. GoogleTest constructs the fixture anew for each test, so objects never carry over
// from one test to the next.
struct SceneViewTest : ::testing::Test {
  World world;
  GameObject* canvas = world.CreateUIObject("canvas", nullptr, RectTransform::Fill());

  GameObject* Ui(const std::string& name, GameObject* parent, Vec2 pos = {}, Vec2 size = {200, 100}) {
    RectTransform r;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return world.CreateUIObject(name, parent, r);
  }
  GameObject* Picture(const std::string& name, GameObject* parent, Vec2 pos = {}) {
    GameObject* o = Ui(name, parent, pos);
    o->AddComponent<Image>();
    return o;
  }
  // The SceneView is a temporary and only the list outlives the call. Changes made to the world
  // afterwards show up only in a list built later.
  DrawList Build() const { return SceneView(world).Build(); }
  // Gives one name per item, not per object, so an object with two drawables appears twice in a
  // row.
  static std::vector<std::string> Names(const DrawList& list) {
    std::vector<std::string> names;
    for (auto& item : list.items) names.push_back(item.object->name());
    return names;
  }
  // Returns the first item of the object, or null when it has none. The pointer points into the
  // list passed in, so keep that list in a named variable and look the item up again after
  // assigning to it.
  const DrawItem* ItemOf(const DrawList& list, const GameObject* o) const {
    for (auto& item : list.items)
      if (item.object == o) return &item;
    return nullptr;
  }
};

}  // namespace

TEST_F(SceneViewTest, ItemsFollowTheHierarchyBackToFront) {
  Picture("back", canvas);
  GameObject* panel = Ui("panel", canvas);  // draws nothing itself
  GameObject* both = Picture("both", panel);
  // Text is added after the Image that Picture gave the object, which is why the image is expected
  // at index 1 and the text at index 2.
  both->AddComponent<Text>()->text = "on top of its own image";
  Picture("inner", both);
  Picture("front", canvas);
  DrawList list = Build();
  EXPECT_EQ(Names(list), (std::vector<std::string>{"back", "both", "both", "inner", "front"}));
  EXPECT_TRUE(std::holds_alternative<ImageDraw>(list.items[1].content)) << "components in the order added";
  EXPECT_TRUE(std::holds_alternative<TextDraw>(list.items[2].content));
}

TEST_F(SceneViewTest, InactiveObjectsAndDisabledDrawablesAreAbsent) {
  GameObject* hidden = Picture("hidden", canvas);
  Picture("underHidden", hidden);
  hidden->SetActive(false);
  Picture("off", canvas)->GetComponent<Image>()->SetEnabled(false);
  GameObject* shown = Picture("shown", canvas);
  shown->AddComponent<SkinnedMeshRenderer>();  // no mesh: nothing to draw
  // The last argument creates the object already inactive, a different route from calling
  // SetActive(false) later. It stays inactive to the end, so neither list may name it.
  GameObject* lateHidden = world.CreateUIObject("lateHidden", nullptr, RectTransform::Fill(), false);
  lateHidden->AddComponent<Image>();
  EXPECT_EQ(Names(Build()), (std::vector<std::string>{"shown"}));
  // Switching the parent back on brings its child back too. Both return ahead of "shown", because
  // order comes from the place in the hierarchy and not from when an object was activated.
  hidden->SetActive(true);
  EXPECT_EQ(Names(Build()), (std::vector<std::string>{"hidden", "underHidden", "shown"}));
}

TEST_F(SceneViewTest, EffectiveAlphaIsTheProductOfTheGroupsAboveAndTheColour) {
  GameObject* outer = Ui("outer", canvas);
  GameObject* inner = Ui("inner", outer);
  GameObject* leaf = Picture("leaf", inner);
  GameObject* sibling = Picture("sibling", canvas);
  struct Case {
    float outerAlpha, innerAlpha, leafGroupAlpha, colourAlpha;
    float leafExpected;
  };
  auto* outerGroup = outer->AddComponent<CanvasGroup>();
  auto* innerGroup = inner->AddComponent<CanvasGroup>();
  auto* leafGroup = leaf->AddComponent<CanvasGroup>();  // added after the image, applies all the same
  // The fourth case uses all the factors: 0.5 × 0.4 for the two groups above, × 0.5 for the leaf's
  // own group, × 0.5 for the colour, giving 0.05. The last case brings the product to 0 and still
  // expects an item.
  for (Case c : {Case{1, 1, 1, 1, 1}, Case{0.5f, 1, 1, 1, 0.5f}, Case{0.5f, 0.4f, 1, 1, 0.2f},
                 Case{0.5f, 0.4f, 0.5f, 0.5f, 0.05f}, Case{0, 1, 1, 1, 0}}) {
    outerGroup->alpha = c.outerAlpha;
    innerGroup->alpha = c.innerAlpha;
    leafGroup->alpha = c.leafGroupAlpha;
    leaf->GetComponent<Image>()->color.a = c.colourAlpha;
    DrawList list = Build();
    ASSERT_NE(ItemOf(list, leaf), nullptr) << "an invisible item is still listed";
    EXPECT_FLOAT_EQ(ItemOf(list, leaf)->alpha, c.leafExpected);
    EXPECT_FLOAT_EQ(ItemOf(list, leaf)->color.a, c.colourAlpha) << "the colour stays as set";
    EXPECT_FLOAT_EQ(ItemOf(list, sibling)->alpha, 1) << "groups reach only their own subtree";
  }
}

TEST_F(SceneViewTest, ItemsCarryTheirRectangleSpriteFillAndText) {
  GameObject* panel = Ui("panel", canvas, {100, -50}, {400, 300});
  // A scaled parent makes the gauge's screen rectangle differ from its own size, so an item that
  // copied sizeDelta would fail the comparison with ScreenRect below.
  panel->transform.localScale = {2, 2, 1};
  GameObject* gauge = Picture("gauge", panel, {10, 20});
  auto sprite = std::make_shared<Sprite>(Sprite{"bar", 64, 8, "sprites/bar.png", {}});
  auto* image = gauge->GetComponent<Image>();
  image->sprite = sprite;
  image->SetFill(0.25f);
  image->fillFromRight = true;
  image->color = {1, 0, 0, 1};
  GameObject* label = Ui("label", panel);
  auto* text = label->AddComponent<Text>();
  text->text = "Level 3";
  text->fontSize = 48;
  text->color = {0, 0, 1, 0.5f};

  DrawList list = Build();
  // The panel has no drawable, so the gauge is item 0 and the label item 1; the indexes below rely
  // on this.
  ASSERT_EQ(list.items.size(), 2u);
  const DrawItem& g = list.items[0];
  Rect expected = gauge->ScreenRect();
  EXPECT_FLOAT_EQ(g.rect.x, expected.x);
  EXPECT_FLOAT_EQ(g.rect.y, expected.y);
  EXPECT_FLOAT_EQ(g.rect.width, expected.width);
  EXPECT_FLOAT_EQ(g.rect.height, expected.height);
  EXPECT_EQ(g.source, image);
  EXPECT_EQ(g.color, (Color{1, 0, 0, 1}));
  const auto& fill = std::get<ImageDraw>(g.content);
  EXPECT_EQ(fill.sprite, sprite);
  EXPECT_FLOAT_EQ(fill.fillAmount, 0.25f);
  EXPECT_EQ(fill.fillMethod, FillMethod::Horizontal);
  EXPECT_TRUE(fill.fillFromEnd);
  // Neither raycastTarget was set here, so this line and the label's check below pin the defaults:
  // on for an Image, off for a Text.
  EXPECT_TRUE(g.hit.raycastTarget);

  const DrawItem& t = list.items[1];
  EXPECT_EQ(std::get<TextDraw>(t.content).text, "Level 3");
  EXPECT_FLOAT_EQ(std::get<TextDraw>(t.content).fontSize, 48);
  // No group stands above the label, so its alpha is just the 0.5 of its colour.
  EXPECT_FLOAT_EQ(t.alpha, 0.5f);
  EXPECT_FALSE(t.hit.raycastTarget) << "labels take no taps unless asked";
}

// A label that keeps room at its ends for an icon is laid out in what is left of its rectangle, in
// the layout's units and the object's scale; more room than the rectangle has leaves it empty, not
// turned inside out.
TEST_F(SceneViewTest, ALabelsInsetsNarrowItsRectangleInUnits) {
  // With 2 pixels to a unit the 300-unit button is 600 pixels wide, and an inset of 60 units takes
  // 120 pixels.
  canvas->AddComponent<LayoutUnit>()->pixelsPerUnit = 2;
  GameObject* button = Ui("button", canvas, {0, 0}, {300, 100});
  button->AddComponent<Image>();
  auto* text = button->AddComponent<Text>();
  text->text = "WATCH";
  struct Case {
    float left, right, scale;
    float x, width;  // from the button's own rectangle's left edge, in pixels
  };
  // At scale 0.5 the button is 300 pixels wide and insets of 60 and 20 units take 60 and 20
  // pixels, leaving 220. Insets of 250 and 150 ask for 800 of 600 pixels, so the width is 0 and
  // the label's edge falls where the two share the room in proportion: 600 × 250 / 400 = 375. A
  // negative inset counts as 0 and does not widen the label.
  for (const Case c : {Case{0, 0, 1, 0, 600}, Case{60, 0, 1, 120, 480}, Case{60, 20, 1, 120, 440}, Case{60, 20, 0.5f, 60, 220},
                       Case{250, 150, 1, 375, 0}, Case{-40, 0, 1, 0, 600}}) {
    SCOPED_TRACE(testing::Message() << c.left << " " << c.right << " x" << c.scale);
    text->insetLeft = c.left;
    text->insetRight = c.right;
    button->transform.localScale = {c.scale, c.scale, 1};
    const DrawList list = Build();
    ASSERT_EQ(list.items.size(), 2u);
    // The Image was added first, so item 0 is the button's face and item 1 its label; both belong
    // to the same object and differ only by the insets.
    const Rect face = list.items[0].rect, label = list.items[1].rect;
    EXPECT_FLOAT_EQ(label.x - face.x, c.x);
    EXPECT_FLOAT_EQ(label.width, c.width);
    EXPECT_FLOAT_EQ(label.y, face.y);
    EXPECT_FLOAT_EQ(label.height, face.height);
  }
}

// A mask lets its subtree show only inside its own rectangle, a mask within it only where both
// do, and what it cuts away takes no tap; a disabled mask cuts nothing.
TEST_F(SceneViewTest, AMaskCutsItsSubtreeToItsRectangleAndTapsFollow) {
  GameObject* band = Ui("band", canvas, {0, 0}, {400, 200});
  band->AddComponent<RectMask>();
  GameObject* note = Picture("note", band, {150, 0});  // 200 × 100, half out at the band's right end
  // The inner band fills the lower half of the outer one, so the overlap of the two masks is
  // exactly the inner rectangle. That is what lets the chip's clip be compared with it directly.
  GameObject* inner = Ui("inner", band, {0, -50}, {400, 100});
  inner->AddComponent<RectMask>();
  GameObject* chip = Picture("chip", inner, {-150, 40});  // half above the inner band's top
  GameObject* outside = Picture("outside", canvas, {0, 400});

  DrawList list = Build();
  const Rect b = band->ScreenRect(), in = inner->ScreenRect();
  const DrawItem* n = ItemOf(list, note);
  ASSERT_TRUE(n && n->clip);
  EXPECT_FLOAT_EQ(n->clip->x, b.x);
  EXPECT_FLOAT_EQ(n->clip->width, b.width);
  // The two points lie 10 to either side of the band's right end, and both are within the note's
  // own rectangle. Only the mask can make their answers differ.
  const Vec2 noteInside{b.x + b.width - 10, b.y + b.height / 2}, noteCut{b.x + b.width + 10, b.y + b.height / 2};
  EXPECT_TRUE(n->Covers(noteInside));
  EXPECT_FALSE(n->Covers(noteCut)) << "the part cut away takes no tap";
  EXPECT_EQ(list.TopmostAt(noteCut), nullptr);
  const DrawItem* c = ItemOf(list, chip);
  ASSERT_TRUE(c && c->clip);
  EXPECT_FLOAT_EQ(c->clip->y, in.y);
  EXPECT_FLOAT_EQ(c->clip->height, in.height) << "the inner band lies within the outer one";
  // The point is 5 above the inner band's top, where the chip still reaches (its centre is 40 up
  // and it is 100 high) and the outer band still shows. Only the inner mask can refuse it.
  EXPECT_FALSE(c->Covers({in.x + 60, in.y + in.height + 5})) << "above the inner band, though inside the outer";
  EXPECT_FALSE(ItemOf(list, outside)->clip) << "a mask reaches only its own subtree";

  band->GetComponent<RectMask>()->SetEnabled(false);
  inner->GetComponent<RectMask>()->SetEnabled(false);
  // Assigning the new list replaces the items that n and c point to, so the checks below look the
  // note up again. The point noteCut is a plain value and stays usable.
  list = Build();
  EXPECT_FALSE(ItemOf(list, note)->clip);
  EXPECT_TRUE(ItemOf(list, note)->Covers(noteCut));
}

// Which object takes a tap at the button's centre, and whether the button would click.
TEST_F(SceneViewTest, HitFactsDecideWhatATapReaches) {
  // The hit and the click are separate facts: the topmost item may belong to a label while the
  // button above it in the hierarchy gets the click, or the button may be hit and refuse to click.
  struct Case {
    const char* scene;
    std::function<void(GameObject* button, GameObject* label, GameObject* cover)> arrange;
    const char* hit;  // nullptr: nothing
    bool clicks;
  };
  const std::vector<Case> cases = {
      {"an open button", [](auto*, auto*, auto* cover) { cover->SetActive(false); }, "button", true},
      {"a covered button", [](auto*, auto*, auto*) {}, "cover", false},
      {"a cover that lets rays through", [](auto*, auto*, auto* cover) {
         // The auto parameters make these lambdas generic, so the type of cover depends on a
         // template parameter and the member template needs the word "template" before its name.
         cover->template AddComponent<CanvasGroup>()->blocksRaycasts = false;
       }, "button", true},
      {"a button under a group that lets rays through", [](auto* button, auto*, auto* cover) {
         cover->SetActive(false);
         // The group is on the panel, so it takes the button and its label out of the hit test
         // together. With the cover inactive nothing is left to hit.
         button->parent()->template AddComponent<CanvasGroup>()->blocksRaycasts = false;
       }, nullptr, false},
      {"a label that takes rays inside the button", [](auto*, auto* label, auto* cover) {
         cover->SetActive(false);
         // The label lies over the button and takes the hit, yet the click still reaches the
         // button, its parent.
         label->template GetComponent<Text>()->raycastTarget = true;
       }, "label", true},
      {"a group above the button that is not interactable", [](auto* button, auto*, auto* cover) {
         cover->SetActive(false);
         button->parent()->template AddComponent<CanvasGroup>()->interactable = false;
       }, "button", false},
      {"a group below the button, on its label, that is not interactable", [](auto*, auto* label, auto* cover) {
         cover->SetActive(false);
         label->template GetComponent<Text>()->raycastTarget = true;
         // The counterpart of the case before it: this group is on the label, below the button, so
         // it does not reach the button and the click goes through.
         label->template AddComponent<CanvasGroup>()->interactable = false;
       }, "label", true},
      {"a disabled button", [](auto* button, auto*, auto* cover) {
         cover->SetActive(false);
         // Disabling the Button leaves its Image enabled, and that Image still takes the hit.
         button->template GetComponent<Button>()->SetEnabled(false);
       }, "button", false},
      {"a transparent cover still covers", [](auto*, auto*, auto* cover) {
         cover->template GetComponent<Image>()->color.a = 0;
       }, "cover", false},
  };
  for (const Case& c : cases) {
    // Each case gets a world of its own, since the arrangements add groups and switch things off
    // for good. The fixture's world and canvas are not used here.
    World w;
    GameObject* root = w.CreateUIObject("canvas", nullptr, RectTransform::Fill());
    GameObject* panel = w.CreateUIObject("panel", root, RectTransform::Fill());
    RectTransform r;
    r.sizeDelta = {200, 100};
    GameObject* button = w.CreateUIObject("button", panel, r);
    button->AddComponent<Image>();
    int clicks = 0;
    button->AddComponent<Button>()->AddListener([&] { ++clicks; });
    GameObject* label = w.CreateUIObject("label", button, RectTransform::Fill());
    label->AddComponent<Text>();
    // The cover is created after the panel under the same root, so it comes later in the list and
    // lies on top of the button unless a case changes that.
    GameObject* cover = w.CreateUIObject("cover", root, RectTransform::Fill());
    cover->AddComponent<Image>();
    c.arrange(button, label, cover);

    Vec2 centre = button->ScreenRect().Center();
    DrawList list = SceneView(w).Build();
    const DrawItem* top = list.TopmostAt(centre);
    EXPECT_EQ(top ? top->object->name() : "nothing", c.hit ? c.hit : "nothing") << c.scene;
    // An item may have no receiver, and a case may hit nothing at all. Those cases rest on the
    // checks of the tap result and the click count below.
    if (top && top->hit.receiver) {
      EXPECT_EQ(top->hit.interactable, c.clicks) << c.scene;
    }
    // Input goes through the same list.
    TapResult tap = Input::Tap(w, centre);
    EXPECT_EQ(tap.clicked, c.clicks) << c.scene << ": " << tap.error;
    EXPECT_EQ(clicks, c.clicks ? 1 : 0) << c.scene;
  }
}

// The matrices are in the renderer's own space: the skeleton moves under a renderer that stands
// beside it, and moving the renderer (or what carries both) moves the item, not the bones.
TEST_F(SceneViewTest, BoneMatricesFollowTheBonesTransforms) {
  GameObject* scene = world.CreateObject("scene");
  GameObject* figure = world.CreateObject("figure", scene);
  GameObject* hips = world.CreateObject("hips", figure);
  GameObject* arm = world.CreateObject("arm", hips);
  GameObject* hand = world.CreateObject("hand", arm);
  GameObject* body = world.CreateObject("body", scene);
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "body";
  auto* renderer = body->AddComponent<SkinnedMeshRenderer>();
  renderer->sharedMesh = mesh;
  // The fourth slot is deliberately empty. The list of matrices must still have four entries, so
  // that a bone's index keeps its meaning.
  renderer->bones = {hips->ref(), arm->ref(), hand->ref(), {}};
  renderer->rootBone = hips->ref();
  arm->transform.localPosition = {1, 0, 0};
  hand->transform.localPosition = {2, 0, 0};

  // Sends each bone's own origin through its matrix, which gives the bone's position in the
  // renderer's space. This mesh has no bind poses, so nothing else is mixed in.
  auto origins = [&] {
    DrawList list = Build();
    EXPECT_EQ(list.items.size(), 1u);
    std::vector<Vec3> out;
    // EXPECT_EQ does not stop the lambda, and an ASSERT cannot be used in a function that returns
    // a value, so this guards the access to items[0].
    if (list.items.empty()) return out;
    const auto& draw = std::get<MeshDraw>(list.items[0].content);
    EXPECT_EQ(draw.mesh, mesh);
    for (const Matrix4& bone : draw.bones) out.push_back(bone.MultiplyPoint({0, 0, 0}));
    return out;
  };
  auto near = [](Vec3 a, Vec3 b) { return std::abs(a.x - b.x) < 1e-5f && std::abs(a.y - b.y) < 1e-5f && std::abs(a.z - b.z) < 1e-5f; };

  auto rest = origins();
  ASSERT_EQ(rest.size(), 4u);
  EXPECT_TRUE(near(rest[2], {3, 0, 0}));
  EXPECT_TRUE(near(rest[3], {0, 0, 0})) << "an unset bone reads as the identity";

  // Move the figure, turn the arm a quarter about z and double the hips: the hand swings up.
  figure->transform.localPosition = {10, 0, 0};
  // The scale reaches both offsets below the hips: the arm stands at 10 + 2 × 1 = 12, and the
  // hand's offset of 2, turned from x to y, becomes 4, so the hand is at (12, 4, 0).
  hips->transform.localScale = {2, 2, 2};
  arm->transform.localEulerAngles = {0, 0, 90};
  auto moved = origins();
  ASSERT_EQ(moved.size(), 4u);
  EXPECT_TRUE(near(moved[0], {10, 0, 0}));
  EXPECT_TRUE(near(moved[1], {12, 0, 0}));
  EXPECT_TRUE(near(moved[2], {12, 4, 0})) << moved[2].x << "," << moved[2].y << "," << moved[2].z;

  // The same turn about x and y, in the order the authoring tools apply them.
  arm->transform.localEulerAngles = {90, 0, 0};
  hand->transform.localPosition = {0, 2, 0};
  EXPECT_TRUE(near(origins()[2], {12, 0, 4}));
  arm->transform.localEulerAngles = {0, 90, 0};
  hand->transform.localPosition = {2, 0, 0};
  EXPECT_TRUE(near(origins()[2], {12, 0, -4}));
  // Both at once: x turns the hand's offset forward first, then y turns it to the right.
  arm->transform.localEulerAngles = {90, 90, 0};
  // This offset tells the two orders apart. Turned about x first it points along z, and the turn
  // about y then carries it to x: 12 + 2 × 2 = 16. With y first the offset would not move, and the
  // hand would end at (12, 0, 4).
  hand->transform.localPosition = {0, 2, 0};
  EXPECT_TRUE(near(origins()[2], {16, 0, 0}));

  // The renderer's slot still holds the reference to the destroyed object. The slot must stay in
  // the list and read as the identity, while the arm's matrix is unchanged.
  world.DestroyImmediate(hand);
  auto gone = origins();
  ASSERT_EQ(gone.size(), 4u);
  EXPECT_TRUE(near(gone[2], {0, 0, 0})) << "a destroyed bone reads as the identity, never as freed memory";
  EXPECT_TRUE(near(gone[1], {12, 0, 0}));

  // What carries both moves the item only; the renderer moved alone sees its bones the other way.
  scene->transform.localPosition = {100, 50, 0};
  // The figure and the body are both children of the scene, so moving it shifts bones and renderer
  // alike and the difference cancels out.
  EXPECT_TRUE(near(origins()[1], {12, 0, 0}));
  body->transform.localPosition = {5, 0, 0};
  // The renderer moved 5 to the right on its own, so in its space the arm is at 12 − 5 = 7.
  EXPECT_TRUE(near(origins()[1], {7, 0, 0}));
}

// Bind poses take each vertex into its bone's space first, so a mesh at rest draws where it was
// authored; an empty slot leaves its vertices there whatever the other bones do; the item takes
// the mesh's colour.
TEST_F(SceneViewTest, BindPosesPlaceTheMeshAtRestAndEmptySlotsMoveNothing) {
  GameObject* figure = world.CreateObject("figure");
  GameObject* hips = world.CreateObject("hips", figure);
  GameObject* head = world.CreateObject("head", hips);
  hips->transform.localPosition = {0, -20, 0};
  head->transform.localPosition = {0, 120, 0};
  auto mesh = std::make_shared<Mesh>();
  mesh->color = {0.2f, 0.4f, 0.6f, 0.5f};
  mesh->boneNames = {"hips", "head", "lost"};
  // These are the joints' rest positions in the mesh's space: the hips at −20, the head at −20 +
  // 120 = 100, and the third bone at the origin. They must match the local positions set above, or
  // the mesh would not stand still at rest.
  for (Vec3 at : {Vec3{0, -20, 0}, Vec3{0, 100, 0}, Vec3{0, 0, 0}}) {
    BindPose pose = kIdentityBindPose;
    // Elements 12 and 13 hold the x and y translation, so the pose subtracts the joint's position.
    // The z element can be left alone because each joint has z = 0.
    pose[12] = -at.x;
    pose[13] = -at.y;
    mesh->bindposes.push_back(pose);
  }
  auto* renderer = world.CreateObject("part", figure)->AddComponent<SkinnedMeshRenderer>();
  renderer->sharedMesh = mesh;
  renderer->bones = {hips->ref(), head->ref(), {}};
  // Carries a vertex given in the mesh's space through one bone's matrix, the bind pose included.
  // It builds a new list on each call, so it sees the bones as they stand at that moment.
  auto skinned = [&](std::size_t bone, Vec3 vertex) {
    DrawList list = Build();
    EXPECT_EQ(list.items.size(), 1u);
    if (list.items.empty()) return Vec3{};
    EXPECT_EQ(list.items[0].color, mesh->color);
    EXPECT_FLOAT_EQ(list.items[0].alpha, 0.5f);
    return std::get<MeshDraw>(list.items[0].content).bones.at(bone).MultiplyPoint(vertex);
  };
  auto near = [](Vec3 a, Vec3 b) { return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f; };
  EXPECT_TRUE(near(skinned(1, {10, 110, 0}), {10, 110, 0})) << "at rest the mesh stands as drawn";
  EXPECT_TRUE(near(skinned(0, {5, -30, 0}), {5, -30, 0}));
  head->transform.localEulerAngles = {0, 0, 90};
  // The bind pose takes the vertex to (10, 10) from the joint, the quarter turn makes that (−10,
  // 10), and adding the joint back gives (−10, 110).
  const Vec3 turned = skinned(1, {10, 110, 0});  // 10 right and 10 up of the head's joint at (0, 100)
  EXPECT_TRUE(near(turned, {-10, 110, 0})) << turned.x << "," << turned.y;
  hips->transform.localPosition = {30, -20, 0};
  // From the hips' rest position the vertex is at (5, −10); adding the new position (30, −20)
  // gives (35, −30).
  EXPECT_TRUE(near(skinned(0, {5, -30, 0}), {35, -30, 0}));
  EXPECT_TRUE(near(skinned(2, {7, 8, 0}), {7, 8, 0})) << "an empty slot moves nothing";
}

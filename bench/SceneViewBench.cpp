// Building the draw list of a busy screen, which the window does every frame, and one tap at a
// point, which builds its own list and hit-tests it. The screen: panels under opacity groups, each
// with a background, rows of buttons with an icon and a label, some hidden panels, and a few
// skinned figures with a skeleton each.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/assets/SkinnedMesh.h"
#include "engine/render/Input.h"
#include "engine/render/SceneView.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

using engine::GameObject;
using engine::RectTransform;

constexpr int kBonesPerFigure = 24;

engine::RectTransform At(float x, float y, float w, float h) {
  RectTransform r;
  r.anchoredPosition = {x, y};
  r.sizeDelta = {w, h};
  return r;
}

// `panels` panels of 6 rows by 4 buttons (an image, a button, an icon and a label each); every
// fourth panel is hidden, as closed panels are.
void BuildBusyScreen(engine::World& world, int panels) {
  GameObject* canvas = world.CreateUIObject("canvas", nullptr, RectTransform::Fill());
  auto sprite = std::make_shared<engine::Sprite>(engine::Sprite{"button", 64, 64, "", {}});
  for (int p = 0; p < panels; ++p) {
    GameObject* panel = world.CreateUIObject("panel" + std::to_string(p), canvas, RectTransform::Fill(), p % 4 != 3);
    panel->AddComponent<engine::CanvasGroup>()->alpha = 0.9f;
    panel->AddComponent<engine::Image>();
    for (int b = 0; b < 24; ++b) {
      GameObject* button = world.CreateUIObject("button" + std::to_string(b), panel,
                                                At(-300.0f + 200 * (b % 4), -500.0f + 200 * (b / 4), 180, 120));
      button->AddComponent<engine::Image>()->sprite = sprite;
      button->AddComponent<engine::Button>();
      GameObject* icon = world.CreateUIObject("icon", button, At(-50, 0, 60, 60));
      icon->AddComponent<engine::Image>()->SetFill(0.5f);
      GameObject* label = world.CreateUIObject("label", button, RectTransform::Fill());
      label->AddComponent<engine::Text>()->text = "Level " + std::to_string(b + 1);
    }
  }
  auto mesh = std::make_shared<engine::Mesh>();
  for (int f = 0; f < 4; ++f) {
    GameObject* figure = world.CreateObject("figure" + std::to_string(f));
    auto* renderer = figure->AddComponent<engine::SkinnedMeshRenderer>();
    renderer->sharedMesh = mesh;
    GameObject* parent = figure;
    for (int i = 0; i < kBonesPerFigure; ++i) {
      parent = world.CreateObject("bone" + std::to_string(i), parent);
      parent->transform.localPosition = {0, 0.1f, 0};
      parent->transform.localEulerAngles = {0, 0, 5};
      renderer->bones.push_back(parent->ref());
    }
  }
}

void BM_BuildDrawList(benchmark::State& state) {
  engine::World world;
  BuildBusyScreen(world, static_cast<int>(state.range(0)));
  engine::SceneView view(world);
  engine::DrawList list;
  for (auto _ : state) {
    view.Build(list);
    benchmark::DoNotOptimize(list.items.data());
  }
  state.counters["items"] = static_cast<double>(list.items.size());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * list.items.size()));
}
BENCHMARK(BM_BuildDrawList)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_TapAtPoint(benchmark::State& state) {
  engine::World world;
  BuildBusyScreen(world, static_cast<int>(state.range(0)));
  engine::Vec2 point = world.screen().Center();
  for (auto _ : state) benchmark::DoNotOptimize(engine::Input::Tap(world, point));
}
BENCHMARK(BM_TapAtPoint)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace

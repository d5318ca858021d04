/*
 * Plays a small scripted scene and prints a JSON line for each thing that happens in it.
 * RunEngineDemo registers the components and the signal, builds the scene from templates, then
 * steps the world while a timeline and the CoStory routine run side by side on the same hero.
 * Narrator's Say writes the lines for both.
 */
#include "app/EngineDemo.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/ui/CanvasGroup.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/timeline/SignalRegistry.h"
#include "engine/assets/Template.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/ui/Tweens.h"
#include "engine/scene/World.h"

namespace app {

namespace {

using json = nlohmann::ordered_json;

// `out` has to be set before the first Say, which writes through it unchecked; the registered
// factory does so.
class Narrator : public engine::Component {
 public:
  std::ostream* out = nullptr;
  void Say(const std::string& what) {
    auto& c = world().clock();
    *out << json{{"f", c.frameCount()}, {"t", std::round(c.time() * 1000) / 1000}, {"k", "demo"}, {"s", what}}.dump() << "\n";
  }
  void OnCurtain() { Say("timeline signal: curtain falls"); }
  // Waits on the group's alpha itself, not on the tween's callback, so the callback only reports.
  engine::Co CoStory() {
    Say("routine: waiting 0.5 s");
    co_await engine::WaitForSeconds{0.5};
    Say("routine: fading the hero out over 0.4 s");
    auto* group = gameObject().Find("Hero")->GetComponent<engine::CanvasGroup>();
    engine::tweens::Fade(group, 0, 0.4f).OnComplete([this] { Say("tween: hero faded out"); });
    co_await engine::WaitUntil{[group] { return group->alpha <= 0; }};
    Say("routine: done");
  }
};

// The signal's receiver has to match the name registered in RunEngineDemo.
const char* kTimeline = R"({
  "duration": 1.2,
  "activations": [{"target": "Hero", "clips": [[0.2, 1.2]]}],
  "curves": [{"target": "Hero", "property": "localPosition.x", "keys": [[0, -3], [1.2, 3]]}],
  "signals": [{"time": 1.2, "receiver": "Narrator.OnCurtain"}]
})";

}  // namespace

int RunEngineDemo(std::ostream& out) {
  engine::RegisterEngineComponents();
  engine::SignalRegistry::Register<Narrator>("Narrator.OnCurtain", &Narrator::OnCurtain);
  engine::ComponentRegistry::Register("Narrator", [&out](engine::GameObject& o, const nlohmann::json&, const engine::InstanceContext&) {
    o.AddComponent<Narrator>()->out = &out;
  });
  engine::ObjectTemplate scene;
  scene.name = "Stage";
  scene.components = {{"Narrator", json::object()}, {"TimelinePlayer", {{"timeline", json::parse(kTimeline)}}}};
  engine::ObjectTemplate hero;
  hero.name = "Hero";
  // Starts hidden, in step with `heroShown` being false, so the first change the loop reports is
  // the entrance.
  hero.active = false;
  hero.components = {{"CanvasGroup", json::object()}};
  scene.children.push_back(hero);
  engine::ComponentRegistry::ValidateTemplate(scene);

  engine::World world;
  engine::GameObject* root = engine::ComponentRegistry::Instantiate(world, scene, nullptr);
  auto* narrator = root->GetComponent<Narrator>();
  narrator->Say("scene instantiated");
  root->GetComponent<engine::TimelinePlayer>()->Play();
  narrator->StartRoutine(narrator->CoStory());
  bool heroShown = false;
  // 30 steps of 0.05 s make 1.5 s, enough to pass the timeline's end at 1.2 s.
  for (int frame = 0; frame < 30; ++frame) {
    world.Step(0.05);
    engine::GameObject* h = root->Find("Hero");
    if (h->activeSelf() != heroShown) {
      heroShown = h->activeSelf();
      narrator->Say(std::string("timeline: hero ") + (heroShown ? "enters" : "leaves") + " at x=" +
                    std::to_string(h->transform.localPosition.x));
    }
  }
  narrator->Say("stopping");
  return 0;
}

}  // namespace app

// The small components of the level content model.
#include "core/BlackScreen.h"
#include "core/Box.h"
#include "core/ContentComponents.h"
#include "core/Loader.h"
#include "core/SpecialCaseOnOff.h"
#include "core/StageManager.h"
#include "core/TimelineEventHandler.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/timeline/SignalRegistry.h"
#include "engine/assets/Template.h"
#include "engine/ui/Tweens.h"
#include "engine/scene/World.h"

void SpecialCaseOnOff::Awake() {
  auto* stageManager = world().FindObjectOfType<StageManager>();
  if (!stageManager) return;
  int selection = stageManager->GetSpeacialCaseSelectionValue();
  // With selection 2, case1Object is switched off and case2Object on; with 0, neither is touched.
  // Either reference may be empty.
  if (selection != 1 && selection != 2) return;
  if (case1Object) case1Object->SetActive(selection == 1);
  if (case2Object) case2Object->SetActive(selection == 2);
}

// Without a CanvasGroup on the object group_ stays null, and both transitions do nothing.
void BlackScreen::Awake() { group_ = GetComponent<engine::CanvasGroup>(); }

// The overlay takes every tap from the start of a fade to black until it is clear again, so
// nothing under it can be pressed twice during a transition.
void BlackScreen::StartBlackScreenTransition(float fadeInDuration) {
  if (!group_) return;
  // Marks fade-outs already under way as outdated, so their completion no longer unblocks taps.
  ++fadeIns_;
  group_->blocksRaycasts = true;
  engine::tweens::Fade(group_, 1, fadeInDuration);
}

void BlackScreen::StopBlackScreenTransition(float fadeOutDuration) {
  if (!group_) return;
  // The count is captured by value to recognise a newer fade. If it is 1 here and another fade to
  // black makes it 2 before this one completes, 1 no longer equals 2 and taps stay blocked.
  int fadeIns = fadeIns_;
  engine::tweens::Fade(group_, 0, fadeOutDuration).OnComplete([this, fadeIns] {
    if (fadeIns == fadeIns_) group_->blocksRaycasts = false;  // unless a new fade to black began meanwhile
  });
}

void Box::PlayBoxOpeningAnimation() {
  // Switching off first makes the activation a real change even when the box is already showing.
  gameObject().SetActive(false);
  gameObject().SetActive(true);
}

void Box::DisableBox() { gameObject().SetActive(false); }

void Loader::Start() { world().LoadScene(1); }

namespace {

// Passes when the key is absent, since both paths are optional. A key that is present must hold a
// string equal to one of the template's paths, so an explicit null is refused.
void CheckPath(const nlohmann::json& fields, const char* key, const std::vector<std::string>& paths) {
  if (!fields.contains(key)) return;
  auto& v = fields.at(key);
  if (!v.is_string()) throw engine::ContentError(std::string("'") + key + "' must be an object path");
  if (std::find(paths.begin(), paths.end(), v.get<std::string>()) == paths.end())
    throw engine::ContentError(std::string("'") + key + "' names '" + v.get<std::string>() + "', which is not in the template");
}

}  // namespace

void RegisterContentComponents() {
  engine::RegisterEngineComponents();
  engine::SignalRegistry::Register<TimelineEventHandler>("TimelineEventHandler.EndIntroAnimation",
                                                         &TimelineEventHandler::EndIntroAnimation);
  // Each component registers two callbacks: the first builds it on an object, the second checks
  // its fields against the template's object paths.
  engine::ComponentRegistry::Register(
      "TimelineEventHandler",
      [](engine::GameObject& o, const nlohmann::json&, const engine::InstanceContext&) { o.AddComponent<TimelineEventHandler>(); },
      [](const nlohmann::json&, const std::vector<std::string>&) {});
  engine::ComponentRegistry::Register(
      "SpecialCaseOnOff",
      [](engine::GameObject& o, const nlohmann::json& f, const engine::InstanceContext& ctx) {
        auto* s = o.AddComponent<SpecialCaseOnOff>();
        // Paths are resolved per instance, so each copy of a template switches its own objects. An
        // absent key leaves the reference empty, which Awake skips.
        if (f.contains("case1Object")) s->case1Object = ctx.Resolve(f.at("case1Object").get<std::string>());
        if (f.contains("case2Object")) s->case2Object = ctx.Resolve(f.at("case2Object").get<std::string>());
      },
      [](const nlohmann::json& f, const std::vector<std::string>& paths) {
        CheckPath(f, "case1Object", paths);
        CheckPath(f, "case2Object", paths);
      });
}

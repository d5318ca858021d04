#include "ads/GameAdManager.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/StaticState.h"
#include "engine/runtime/Facades.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "sdk/adverts/AdManager.h"

namespace {

// The opacity group that withholds an asker's taps; one per object, beside the object's own groups.
class AdvertTapGate : public engine::CanvasGroup {};

using Gate = engine::Ref<engine::CanvasGroup>;

Gate Close(engine::GameObject* object) {
  if (!object) return {};
  engine::CanvasGroup* gate = object->GetComponent<AdvertTapGate>();
  if (!gate) gate = object->AddComponent<AdvertTapGate>();
  gate->interactable = false;
  return Gate(gate);
}

void Open(std::vector<Gate>& gates) {
  for (auto& gate : gates)
    if (gate) gate->interactable = true;
  gates.clear();
}

// The request shown last, from its show until its reward callback.
struct Unresolved {
  std::uint64_t id = 0;
  std::string source;
  std::function<bool()> stillWanted;
  GameAdManager::RewardedCallback callback;  // a copy: whether its owner lives
  std::vector<Gate> faces;
  bool Wanted() const { return callback.IsCallable() && (!stillWanted || stillWanted()); }
};

std::optional<Unresolved> unresolved;
// The panels of the show that has not yet given the game back.
std::uint64_t pausedShow = 0;
std::vector<Gate> pausedPanels;
std::uint64_t shows = 0;

void Resolve(std::uint64_t id) {
  if (!unresolved || unresolved->id != id) return;
  Open(unresolved->faces);
  unresolved.reset();
}

void Resume(std::uint64_t id) {
  if (pausedShow != id) return;
  Open(pausedPanels);
  pausedShow = 0;
}

// An asker that moved on waits for nothing: its request no longer holds the door.
void GiveUpIfUnwanted() {
  if (!unresolved || unresolved->Wanted()) return;
  engine::Debug::Log("GameAdManager: the rewarded advert for " + unresolved->source +
                     " is unresolved and its asker has moved on; given up");
  Resolve(unresolved->id);
}

const bool kStaticsRegistered = engine::StaticState::Register("GameAdManager", &GameAdManager::ResetStatics);

}  // namespace

void GameAdManager::ResetStatics() {
  unresolved.reset();
  pausedShow = 0;
  pausedPanels.clear();
  shows = 0;
}

bool GameAdManager::IsAdUnitId(std::string_view text) {
  // The length test also turns away empty text, for which all_of alone is true.
  return text.size() == 16 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool GameAdManager::DisplayRewarded(const std::string& source, RewardedCallback rewardedCallback,
                                    ClosedCallback closedCallback) {
  return DisplayRewarded(source, Asker{}, std::move(rewardedCallback), std::move(closedCallback));
}

bool GameAdManager::DisplayRewarded(const std::string& source, Asker asker, RewardedCallback rewardedCallback,
                                    ClosedCallback closedCallback) {
  GiveUpIfUnwanted();
  if (unresolved) {
    engine::Debug::LogWarning("GameAdManager: a rewarded advert for " + source + " was asked for while the one for " +
                              unresolved->source + " is unresolved; ignored");
    return false;
  }
  Tandem::AdManager* ads = Tandem::AdManager::Instance();
  if (!ads || !ads->IsRewardedAdAvailable()) return false;
  const std::uint64_t id = ++shows;
  auto stillWanted = asker.stillWanted;
  // The wrappers belong to no scene object: they must run to open the gates whoever asked.
  static const engine::LifeToken kGateway = std::make_shared<const bool>(true);
  RewardedCallback onReward(kGateway, [id, source, stillWanted, inner = rewardedCallback](bool watched) {
    Resolve(id);
    if (!watched) Resume(id);  // failed to display: no closed callback follows
    if (watched && inner.IsCallable() && stillWanted && !stillWanted()) {
      engine::Debug::LogWarning("GameAdManager: the reward for " + source +
                                " came after its asker moved on; dropped");
      return;
    }
    inner(watched);
  });
  ClosedCallback onClosed(kGateway, [id, inner = std::move(closedCallback)] {
    Resume(id);
    inner();
  });
  Open(pausedPanels);
  pausedShow = id;
  pausedPanels = {Close(asker.panel)};
  unresolved = Unresolved{id, source, std::move(asker.stillWanted), std::move(rewardedCallback), {Close(asker.face)}};
  ads->ShowRewardedAd(source, std::move(onReward), std::move(onClosed));
  // Refused by the advert manager (one of its adverts still on screen): nothing will call back.
  if (!ads->curRewardedAdRewardedCallback.IsSet()) {
    Resolve(id);
    Resume(id);
    return false;
  }
  return true;
}

bool GameAdManager::IsRewardedPending(const std::string& source) {
  GiveUpIfUnwanted();
  return unresolved && (source.empty() || unresolved->source == source);
}

void GameAdManager::Withhold(const std::string& source, engine::GameObject* panel, engine::GameObject* face) {
  if (!IsRewardedPending(source)) return;
  if (pausedShow == unresolved->id) pausedPanels.push_back(Close(panel));
  unresolved->faces.push_back(Close(face));
}

void GameAdManager::Update() { GiveUpIfUnwanted(); }

namespace {

// An invalid unit would be asked for in vain on every reload; no unit means no advert of that kind.
void RefuseInvalid(engine::Log& log, std::string& unit, const char* kind) {
  if (unit.empty() || GameAdManager::IsAdUnitId(unit)) return;
  log.Write(engine::Severity::Error, std::string("GameAdManager: the ") + kind + " ad unit '" + unit +
                                         "' is not 16 lower-case hexadecimal digits; no " + kind + " adverts");
  unit.clear();
}

}  // namespace

// Has to run before OnEnable, whose providers would otherwise copy an id not yet refused.
void GameAdManager::Awake() {
  RefuseInvalid(runtime().log, rewardedAdUnitId, "rewarded");
  RefuseInvalid(runtime().log, interstitialAdUnitId, "interstitial");
}

void GameAdManager::OnEnable() {
  Tandem::AdManager* ads = Tandem::AdManager::Instance();
  if (!ads) return;
  // The id is copied now, so a later change to the field reaches the provider only at the next
  // OnEnable.
  ads->SetInterstitialCustomAdUnitDelegate([unit = interstitialAdUnitId] { return unit; });
  ads->SetRewardedCustomAdUnitDelegate([unit = rewardedAdUnitId] { return unit; });
}

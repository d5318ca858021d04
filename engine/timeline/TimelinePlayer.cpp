/*
 * Advances a timeline by the world clock and writes its state onto scene objects. Play rewinds and
 * marks playback as running; Update then moves time_ on, clamps it to the duration and passes it
 * to Evaluate, which applies activations, then curves, then signals, so receivers find the objects
 * already in this frame's pose. last_ holds the time of the previous evaluation, and plays_ counts
 * the calls to Play so that code further up the call chain can notice a restart.
 */
#include "engine/timeline/TimelinePlayer.h"

#include <algorithm>

#include "engine/ui/CanvasGroup.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/timeline/SignalRegistry.h"
#include "engine/scene/World.h"

namespace engine {

namespace {

// Needs keys in time order. Before the first key and after the last the end values hold. Between
// them hi is the first key strictly later than t and lo the one before it: with keys (0, 0) and
// (2, 3.5), t = 0.5 gives f = 0.25 and a value of 0.875. Where two inner keys share a time, lo is
// the later one, so a step takes its new value exactly at that time.
float Sample(const std::vector<CurveKey>& keys, double t) {
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](double v, const CurveKey& k) { return v < k.time; });
  auto lo = hi - 1;
  double span = hi->time - lo->time;
  float f = span > 0 ? static_cast<float>((t - lo->time) / span) : 1.0f;
  return Lerp(lo->value, hi->value, f);
}

// Clips are half open: in a timeline of 2 seconds, [0, 1.5] is on at 0 and off at 1.5, whereas [1,
// 2] is still on at 2. Overlapping clips just add up, and no clips means off.
bool InClips(const std::vector<ActivationClip>& clips, double t, double duration) {
  for (auto& c : clips)
    // A clip reaching the end of the timeline stays on in the held last frame.
    if (t >= c.start && (t < c.end || (c.end >= duration && t >= duration))) return true;
  return false;
}

GameObject* Target(GameObject& self, const std::string& path) { return path.empty() ? &self : self.Find(path); }

}  // namespace

void TimelinePlayer::OnEnable() {
  if (playOnAwake) Play();
}

void TimelinePlayer::Play() {
  playing_ = asset != nullptr;
  time_ = 0;
  last_ = -1;
  // Counted even when there is no asset, so an Update or Evaluate already under way sees that its
  // run has been replaced.
  ++plays_;
}

// Leaves time_ and plays_ alone: if a receiver calls this, the signals still due in the same frame
// go on firing, and the next Update does nothing.
void TimelinePlayer::Stop() { playing_ = false; }

// Signals and activations run game code, which may destroy this player, clear its asset or play it
// again; after each of them the player checks that it is still itself before going on.
void TimelinePlayer::Update() {
  if (!playing_ || !asset) return;
  // The rest of the frame works from this reference, so game code that clears or swaps asset does
  // not change the timeline being walked.
  TimelineAssetRef keep = asset;
  std::weak_ptr<const bool> life = this->life();
  int plays = plays_;
  // The first Update after Play finds last_ at -1 and adds no time, so the start of the timeline
  // is evaluated at exactly 0.
  if (last_ >= 0) time_ += world().clock().deltaTime();
  // Frame steps summed in floating point fall just short of round times; the end must still be reached.
  if (time_ >= keep->duration - 1e-6) time_ = keep->duration;
  double t = time_;
  if (!Evaluate(*keep, t) || life.expired() || plays != plays_) return;
  if (t >= keep->duration) playing_ = false;  // hold the last frame
}

bool TimelinePlayer::Evaluate(const TimelineAsset& timeline, double t) {
  std::weak_ptr<const bool> life = this->life();
  int plays = plays_;
  // The order matters: plays_ is a member and may be read only once the player is known to be
  // alive.
  auto same = [&] { return !life.expired() && plays == plays_; };
  for (auto& track : timeline.activations) {
    if (GameObject* o = Target(gameObject(), track.target)) o->SetActive(InClips(track.clips, t, timeline.duration));
    if (!same()) return false;
  }
  // Apply's result is dropped, so a target without the needed component is passed over silently.
  // When two tracks set the same field, the later one wins.
  for (auto& track : timeline.curves)
    if (GameObject* o = Target(gameObject(), track.target)) TimelineProperties::Apply(*o, track.property, Sample(track.keys, t));
  // Signals fire for times in the span (from, t]. The first frame has from = -1 and t = 0 and
  // fires a signal at 0; the next starts from 0 and does not repeat it.
  double from = last_;
  last_ = t;
  for (auto& s : timeline.signals) {
    if (!(s.time > from && s.time <= t)) continue;
    GameObject* target = Target(gameObject(), s.target);
    bool ok = target && SignalRegistry::Call(s.receiver, *target);
    // Tested before the error callback, because onSignalError belongs to the player the receiver
    // may have destroyed.
    if (!same()) return false;
    if (!ok && onSignalError) onSignalError(s.receiver + " on '" + s.target + "'");
  }
  return true;
}

// Keep this list in step with the chain in Apply: ReadCurve refuses a name that is missing here,
// and a name missing there would load but animate nothing.
bool TimelineProperties::IsKnown(const std::string& p) {
  static const char* names[] = {"localPosition.x", "localPosition.y", "localPosition.z", "localEulerAngles.x",
                                "localEulerAngles.y", "localEulerAngles.z", "localScale", "localScale.x",
                                "localScale.y", "localScale.z", "anchoredPosition.x", "anchoredPosition.y",
                                "alpha", "color.a", "fillAmount"};
  return std::find(std::begin(names), std::end(names), p) != std::end(names);
}

// Returns false for an unknown name or when the object lacks the component that owns the value.
// Transform and rect values need no component lookup.
bool TimelineProperties::Apply(GameObject& o, const std::string& p, float v) {
  auto& tr = o.transform;
  if (p == "localPosition.x") tr.localPosition.x = v;
  else if (p == "localPosition.y") tr.localPosition.y = v;
  else if (p == "localPosition.z") tr.localPosition.z = v;
  else if (p == "localEulerAngles.x") tr.localEulerAngles.x = v;
  else if (p == "localEulerAngles.y") tr.localEulerAngles.y = v;
  else if (p == "localEulerAngles.z") tr.localEulerAngles.z = v;
  else if (p == "localScale") tr.localScale = {v, v, v};
  else if (p == "localScale.x") tr.localScale.x = v;
  else if (p == "localScale.y") tr.localScale.y = v;
  else if (p == "localScale.z") tr.localScale.z = v;
  else if (p == "anchoredPosition.x") o.rect.anchoredPosition.x = v;
  else if (p == "anchoredPosition.y") o.rect.anchoredPosition.y = v;
  else if (p == "alpha") {
    auto* g = o.GetComponent<CanvasGroup>();
    if (!g) return false;
    g->alpha = v;
  } else if (p == "color.a") {
    auto* g = o.GetComponent<Graphic>();
    if (!g) return false;
    g->color.a = v;
  } else if (p == "fillAmount") {
    auto* i = o.GetComponent<Image>();
    if (!i) return false;
    // SetFill clamps to 0..1, unlike the other properties, which take the curve's value as it is.
    i->SetFill(v);
  } else
    return false;
  return true;
}

}  // namespace engine

#include "app/HeadlessDriver.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>
#include <thread>

#include "app/App.h"
#include "app/DriverScript.h"
#include "app/OptionParser.h"
#include "engine/base/Channel.h"
#include "engine/assets/SkinnedMesh.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/render/Input.h"
#include "engine/render/MeshPoints.h"
#include "engine/render/SceneView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "platform/AdShowPolicy.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/analytics/DeltaDNAEndpoint.h"
#include "sdk/analytics/Endpoint.h"

namespace app {

namespace {

using json = nlohmann::ordered_json;

// Six decimals hide the noise of a float widened to double: 0.1f is 0.10000000149, times 1e6
// rounds to 100000, and prints as 0.1.
double Rounded(double v) { return std::round(v * 1e6) / 1e6; }

// Hands every event the analytics facade produces to the trace.
class TraceEndpoint : public Tandem::Endpoint {
 public:
  // The function passed in captures the driver, so the endpoint may log only while the driver
  // lives.
  explicit TraceEndpoint(std::function<void(const json&)> print) : print_(std::move(print)) {}
  Tandem::EndpointType GetLoggerType() override { return Tandem::EndpointType::Bigquery; }
  void Init() override {}
  void Save() override {}
  void LogStandardEvent(Tandem::StandardEventType type, const Tandem::EventParams& p) override {
    // A standard event carries its type under "std", a custom one its name under "custom"; a
    // reader of the trace tells them apart by that key.
    print_(json{{"k", "event"}, {"std", Tandem::ToString(type)}, {"p", Tandem::ToJson(p)}});
  }
  void LogCustomEvent(const std::string& name, const Tandem::EventParams& p) override {
    print_(json{{"k", "event"}, {"custom", name}, {"p", Tandem::ToJson(p)}});
  }
  void Update(float) override {}

 private:
  std::function<void(const json&)> print_;
};

class Driver {
 public:
  Driver(const DriverOptions& o, std::ostream& out, std::ostream& err) : options_(o), out_(out), err_(err) {}

  int Run(std::istream& script) {
    if (!Start()) return 1;
    std::string line;
    while (app_ && std::getline(script, line)) {
      Execute(line);
      if (options_.script == "-") out_.flush();
    }
    if (!app_) return 1;  // a restart could not start the app again
    QuitApp();
    engine::SetChannelTrace({});
    app_.reset();
    out_.flush();
    return preferencesLost_ ? 1 : 0;
  }

 private:
  bool Start() {
    AppOptions a;
    a.dataDir = options_.dataDir ? *options_.dataDir : engine::DefaultDataDir();
    a.assetsDir = options_.assetsDir ? *options_.assetsDir : DefaultAssetsDir();
    a.deviceFile = options_.deviceFile;
    a.packServer = options_.packServer;
    a.collector = options_.collector;
    a.seed = options_.seed;
    a.developmentBuild = options_.development;
    a.logToStderr = false;
    a.realClock = clock_;
    a.onRuntimeStarted = [this](engine::Runtime& rt) { Hook(rt); };
    a.journal = [this](const platform::Journal::Line& line) { Print(line); };
    try {
      app_.reset();
      app_ = std::make_unique<App>(a);
      // The advert stand-in's behaviour is the driver's, so it carries over into a restart.
      if (adPolicy_) app_->phone().ads.SetShowPolicy(*adPolicy_);
    } catch (const std::exception& e) {
      engine::SetChannelTrace({});
      err_ << "tobin: " << e.what() << "\n";
      return false;
    }
    return true;
  }

  // Attached before the SDK starts and the first scene loads, so start-up reaches the trace too.
  void Hook(engine::Runtime& rt) {
    engine::SetChannelTrace([this, &rt](std::string_view name, const nlohmann::json& args) {
      auto& c = rt.world.clock();
      Print(json{{"f", c.frameCount()}, {"t", Rounded(c.time())}, {"k", "channel"}, {"n", name}, {"a", args}});
    });
    Tandem::Analytics::AddEndpoint(std::make_shared<TraceEndpoint>([this](const json& j) { Print(j); }));
    Tandem::DeltaDNAEndpoint::requestObserver = [this](long status, std::size_t events) {
      Print(json{{"k", "collector"}, {"status", status}, {"n", events}});
    };
    rt.prefs.SetWriteHook([this](const std::string& key, const engine::PrefValue& v) {
      json value;
      std::visit([&](auto& x) { value = x; }, v);
      Print(json{{"k", "pref"}, {"key", key}, {"v", value}});
    });
    rt.log.AddSink([this](engine::Severity s, std::string_view text) {
      Print(json{{"k", "log"}, {"sev", engine::SeverityName(s)}, {"s", text}});
    });
    rt.urls.SetLauncher([](const std::string&) { return true; });
    rt.urls.SetObserver([this](const std::string& url, bool opened) {
      Print(json{{"k", "open"}, {"url", url}, {"ok", opened}});
    });
    rt.world.clock().SetTimeScaleObserver([this](float v) { Print(json{{"k", "timescale"}, {"v", Rounded(v)}}); });
    rt.volume.SetObserver([this](float v) { Print(json{{"k", "volume"}, {"v", Rounded(v)}}); });
  }

  // Each object stays on one line because an indent of -1 puts no line breaks in it. Bytes that
  // are not valid UTF-8 are replaced; by default dump would throw on them.
  void Print(const json& j) { out_ << j.dump(-1, ' ', false, json::error_handler_t::replace) << "\n"; }
  void Error(const std::string& text) { Print(json{{"k", "error"}, {"s", text}}); }

  // Frames run as fast as they can, except while a web request is in flight: then each frame also
  // lets a little real time pass, so a download over the network lands within a script's waits.
  void StepFrame() {
    app_->Step(options_.step);
    // At the default step `wait 10` is about 300 frames, so a request in flight throughout gets at
    // least 600 ms of real time.
    if (app_->runtime().web.Active() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Measured in unscaled time, so a time scale of 0 in a paused game does not keep the loop from
  // ending.
  void RunFor(double seconds) {
    auto& c = app_->world().clock();
    // The margin absorbs rounding in the summed steps. Ten steps of 0.1 add up to
    // 0.9999999999999999 in double, and without it `wait 1` would run an eleventh frame. `wait 0`
    // runs none.
    double end = c.unscaledTime() + seconds - 1e-9;
    while (c.unscaledTime() < end) StepFrame();
  }

  void Execute(const std::string& text) {
    using script::Verb;
    const script::Line line = script::Read(text, options_.step,
                                           {Verb::Tap, Verb::Wait, Verb::Frames, Verb::Clock, Verb::Restart, Verb::Ad, Verb::Net,
                                            Verb::Dump, Verb::Raise, Verb::Echo, Verb::Names, Verb::Channels, Verb::DrawList});
    if (!line.error.empty()) return Error(line.error);
    if (!line.command) return;
    const script::Command& c = *line.command;
    switch (c.verb) {
      case Verb::Tap: return Tap(c);
      case Verb::Wait: return RunFor(c.seconds);
      case Verb::Frames:
        for (long i = 0; i < c.frames; ++i) StepFrame();
        return;
      case Verb::Clock: return Clock(c);
      case Verb::Restart: return Restart();
      case Verb::Ad: return Ad(c.policy);
      case Verb::Net: return app_->runtime().web.SetOffline(!c.on);
      case Verb::Dump: return Dump(c.text);
      case Verb::Raise: return Raise(c);
      case Verb::Echo: return Print(json{{"k", "echo"}, {"s", c.text}});
      case Verb::Names: return Names();
      case Verb::Channels: return Channels();
      case Verb::DrawList: return DrawList();
      case Verb::Screenshot: return;  // the window's own
    }
  }

  void Clock(const script::Command& c) {
    if (std::string why = script::ClockFault(clock_->UtcNow(), c.seconds); !why.empty()) return Error(script::Failed(c, why));
    clock_->Advance(std::chrono::duration<double>(c.seconds));
  }

  void Tap(const script::Command& c) {
    engine::TapResult r = engine::Input::TapObject(app_->world(), c.text);
    if (!r.clicked || !r.error.empty()) Error(script::Failed(c, r.error.empty() ? "nothing happened" : r.error));
  }
  // Every object a tap would click now, by the handle that reaches it: its name when no other
  // active object has the same name, else its path (a tap refuses a handle that reaches two).
  void Names() {
    engine::World& world = app_->world();
    for (engine::GameObject* o : engine::Input::Tappable(world)) {
      std::string path = o->Path();
      std::string handle = world.FindUnique(o->name()) == o ? o->name() : path;
      if (world.FindUnique(handle) == o) Print(json{{"k", "tappable"}, {"n", handle}, {"path", path}});
    }
  }

  // Every item of the frame as it would be drawn now, back to front: its rectangle in screen pixels
  // from the top-left corner (a turned item's drawn extent, a mesh's drawn bounds, as far as a mask
  // lets it show), its opacity and
  // whether a tap on it clicks a live button; a text adds its text, its size and its colour.
  void DrawList() {
    const engine::DrawList list = engine::SceneView(app_->world()).Build();
    const float screenHeight = app_->world().screen().height;
    const bool blocked = !app_->world().InputBlockedBecause().empty();
    for (const engine::DrawItem& item : list.items) {
      const char* kind = std::holds_alternative<engine::ImageDraw>(item.content)  ? "image"
                         : std::holds_alternative<engine::TextDraw>(item.content) ? "text"
                         : std::holds_alternative<engine::MeshDraw>(item.content) ? "mesh"
                                                                                  : nullptr;
      if (!kind) continue;
      engine::Rect r = item.rect;
      if (const auto* mesh = std::get_if<engine::MeshDraw>(&item.content)) {
        const std::optional<engine::Rect> bounds = engine::MeshScreenBounds(item, *mesh);
        if (!bounds) continue;  // nothing of it in front of its camera
        r = *bounds;
      } else if (!item.transform.IsIdentity()) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (engine::Vec2 c : {engine::Vec2{r.x, r.y}, {r.x + r.width, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}}) {
          const engine::Vec2 p = item.transform.Apply(c);
          x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        r = {x0, y0, x1 - x0, y1 - y0};
      }
      if (item.clip) {  // only what its mask lets show (nothing: an empty rectangle at its corner)
        const float x0 = std::max(r.x, item.clip->x), y0 = std::max(r.y, item.clip->y);
        const float x1 = std::min(r.x + r.width, item.clip->x + item.clip->width), y1 = std::min(r.y + r.height, item.clip->y + item.clip->height);
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
      }
      const bool tappable = !blocked && item.hit.raycastTarget && item.hit.blocksRaycasts && item.hit.receiver && item.hit.interactable &&
                            list.TopmostAt(item.DrawnCenter()) == &item;
      json j{{"k", "draw"}, {"kind", kind}, {"path", item.object->Path()},
             {"rect", {Rounded(r.x), Rounded(screenHeight - r.y - r.height), Rounded(r.width), Rounded(r.height)}},
             {"opacity", Rounded(item.alpha)}, {"tappable", tappable}};
      if (const auto* text = std::get_if<engine::TextDraw>(&item.content)) {
        j["text"] = text->text;
        j["px"] = Rounded(text->fontSize);
        j["color"] = {Rounded(item.color.r), Rounded(item.color.g), Rounded(item.color.b), Rounded(item.color.a)};
      }
      Print(j);
    }
  }

  void Channels() {
    for (const auto& [name, channel] : engine::ChannelRegistry::All())
      Print(json{{"k", "catalogue"}, {"n", name}, {"a", channel->ArgumentKinds()}, {"raise", channel->RaisableFromScript()}});
  }

  // A preferences change in neither the file nor its side file is a failed run (the store said so
  // on standard error); one kept for the next start is not.
  void QuitApp() {
    // Preferences are checked after quitting, so a change made while quitting counts. The flag is
    // never set back, so a loss before a restart still decides the exit status at the end.
    app_->Quit();
    if (!app_->runtime().prefs.AllChangesKept()) preferencesLost_ = true;
  }

  void Restart() {
    QuitApp();
    engine::SetChannelTrace({});
    if (!Start()) Error("restart: the app did not start again; the script stops");
  }

  void Ad(const platform::AdShowPolicy& policy) {
    adPolicy_ = policy;
    app_->phone().ads.SetShowPolicy(policy);
  }

  // `dump NAME` prints one object; a bare `dump` prints every object of the scene, inactive ones
  // too, in hierarchy order, each named by its path.
  void Dump(const std::string& name) {
    if (name.empty()) {
      for (auto& root : app_->world().roots())
        root->Visit(true, [this](const engine::GameObject& o) {
          DumpObject(o, o.Path());
          return true;
        });
      return;
    }
    std::string ambiguity;
    engine::GameObject* o = app_->world().FindUnique(name, true, &ambiguity);
    if (!o) return Error(ambiguity.empty() ? "dump: no object named " + script::Clipped(name) : "dump: " + script::Clipped(ambiguity));
    DumpObject(*o, name);
  }

  // Component keys appear only where the object has the component, so a missing "text" means no
  // Text, while an empty one means a Text showing nothing.
  void DumpObject(const engine::GameObject& object, const std::string& name) {
    const engine::GameObject* o = &object;
    json j{{"k", "state"}, {"n", name}, {"active", o->activeInHierarchy()}};
    if (auto* t = o->GetComponent<engine::Text>()) j["text"] = t->text;
    if (auto* s = o->GetComponent<engine::Selectable>()) j["interactable"] = s->IsInteractable();
    if (auto* i = o->GetComponent<engine::Image>()) {
      j["fill"] = Rounded(i->fillAmount);
      // An Image without a sprite prints null, which differs from an object without an Image,
      // where the key is absent.
      j["sprite"] = i->sprite ? json(i->sprite->name) : json();
    }
    if (auto* m = o->GetComponent<engine::SkinnedMeshRenderer>(); m && m->picture) j["picture"] = m->picture->name;
    auto& tr = o->transform;
    j["pos"] = {tr.localPosition.x, tr.localPosition.y, tr.localPosition.z};
    j["rot"] = {tr.localEulerAngles.x, tr.localEulerAngles.y, tr.localEulerAngles.z};
    j["scale"] = {tr.localScale.x, tr.localScale.y, tr.localScale.z};
    // A camera's placement: relative to its parent, angles in degrees applied z, x, y.
    if (auto* c = o->GetComponent<engine::Camera>()) {
      const engine::Vec3 p = c->localPosition(), r = c->localEulerAngles();
      // The JSON library turns a braced list of pairs that each begin with a string into an
      // object, and a plain list of numbers into an array.
      j["camera"] = {{"pos", {p.x, p.y, p.z}}, {"rot", {r.x, r.y, r.z}}, {"fov", c->fieldOfView}};
    }
    Print(j);
  }

  void Raise(const script::Command& c) {
    std::string error;
    if (!engine::ChannelRegistry::RaiseFromJson(c.text, c.args, error)) Error(script::Clipped(error));
  }

  // A reference to the caller's options, which must outlive the driver.
  const DriverOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  // Starts at the machine's present time and is shared with the app as its real clock, so what
  // `clock` has added carries over into a restart.
  std::shared_ptr<engine::ManualClock> clock_ = std::make_shared<engine::ManualClock>(std::chrono::system_clock::now());
  // Null before the first start and after a failed one.
  std::unique_ptr<App> app_;
  std::optional<platform::AdShowPolicy> adPolicy_;  // the last `ad` command's
  bool preferencesLost_ = false;
};

}  // namespace

// The readers write straight into `out`, so it must outlive the parser. Fields whose options are
// not given keep their defaults.
OptionParser DriverCommandLine(DriverOptions& out) {
  OptionParser p("tobin headless", "Runs the app without a window, driven by a script; prints one JSON object a line.");
  p.Add("--data-dir", "DIR", "the data folder (default " + engine::DefaultDataDir().string() + ")",
        OptionParser::Path(out.dataDir));
  p.Add("--assets", "DIR", "the built-in files folder (default " + DefaultAssetsDir().string() + ")",
        OptionParser::Path(out.assetsDir));
  p.Add("--device", "FILE", "the device profile (default: an Android phone)", OptionParser::Path(out.deviceFile));
  p.Add("--pack-server", "URL", "the level pack server's base address (default: the configured one)",
        OptionParser::Address(out.packServer));
  p.Add("--collector", "URL", "the analytics event collector's base address (default: the SDK settings' one)",
        OptionParser::Address(out.collector));
  p.Add("--seed", "N", "seed of the app's random numbers (default 1)",
        OptionParser::Whole<std::uint64_t>(out.seed, 0, std::numeric_limits<std::uint64_t>::max()));
  p.Add("--development", "", "run as a development build (the debug buttons)", OptionParser::Flag(out.development));
  p.Add("--step", "SECONDS", "the fixed frame step, from 0.001 to 1 (default 1/30)",
        OptionParser::Real(out.step, kMinStep, kMaxStep, "seconds"));
  p.Add("--script", "FILE|-", "the script to run, or - for standard input (default -)",
        [&out](const std::string& v) -> std::optional<std::string> {
          // Passing an error code keeps is_directory from throwing. A path that does not exist is
          // not a folder, so it is accepted here.
          std::error_code ec;
          if (v.empty() || std::filesystem::is_directory(v, ec)) return "a script file (not a folder) or - for standard input";
          out.script = v;
          return std::nullopt;
        });
  return p;
}

// options.script is not opened here: the caller supplies the stream, and the name only decides
// whether output is flushed after each command.
int RunHeadless(const DriverOptions& options, std::istream& script, std::ostream& out, std::ostream& err) {
  Driver driver(options, out, err);
  return driver.Run(script);
}

}  // namespace app

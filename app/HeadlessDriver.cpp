#include "app/HeadlessDriver.h"

#include <cmath>
#include <istream>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/App.h"
#include "app/OptionParser.h"
#include "core/Channel.h"
#include "engine/assets/SkinnedMesh.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/render/Input.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "platform/AdShowPolicy.h"
#include "sdk/Analytics.h"
#include "sdk/DeltaDNAEndpoint.h"
#include "sdk/Endpoint.h"

namespace app {

namespace {

using json = nlohmann::ordered_json;

double Rounded(double v) { return std::round(v * 1e6) / 1e6; }

// Bounds that keep every script command finite: `wait` and `frames` run at most kMaxFrames frames.
constexpr double kMaxWaitSeconds = 1e6;
constexpr long kMaxFrames = 10'000'000;
// The real clock stays where every date conversion works: from 1970-01-01 to 2200-01-01 UTC.
constexpr double kClockEndSeconds = 7258118400.0;

// Hands every event the analytics facade produces to the trace.
class TraceEndpoint : public Tandem::Endpoint {
 public:
  explicit TraceEndpoint(std::function<void(const json&)> print) : print_(std::move(print)) {}
  Tandem::EndpointType GetLoggerType() override { return Tandem::EndpointType::Bigquery; }
  void Init() override {}
  void Save() override {}
  void LogStandardEvent(Tandem::StandardEventType type, const Tandem::EventParams& p) override {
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
    core::SetChannelTrace({});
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
      core::SetChannelTrace({});
      err_ << "tobin: " << e.what() << "\n";
      return false;
    }
    return true;
  }

  // Attached before the SDK starts and the first scene loads, so start-up reaches the trace too.
  void Hook(engine::Runtime& rt) {
    core::SetChannelTrace([this, &rt](std::string_view name, const nlohmann::json& args) {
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

  void Print(const json& j) { out_ << j.dump(-1, ' ', false, json::error_handler_t::replace) << "\n"; }
  void Error(const std::string& text) { Print(json{{"k", "error"}, {"s", text}}); }

  // Frames run as fast as they can, except while a web request is in flight: then each frame also
  // lets a little real time pass, so a download over the network lands within a script's waits.
  void StepFrame() {
    app_->Step(options_.step);
    if (app_->runtime().web.Active() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  void RunFor(double seconds) {
    auto& c = app_->world().clock();
    double end = c.unscaledTime() + seconds - 1e-9;
    while (c.unscaledTime() < end) StepFrame();
  }

  void Execute(const std::string& raw) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] == '#') return;
    line = line.substr(start);
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    std::string rest;
    std::getline(in >> std::ws, rest);
    if (cmd == "tap") return Tap(rest);
    if (cmd == "wait") return Wait(rest);
    if (cmd == "frames") return Frames(rest);
    if (cmd == "clock") return Clock(rest);
    if (cmd == "net") return Net(rest);
    if (cmd == "dump") return Dump(rest);
    if (cmd == "raise") return Raise(rest);
    if (cmd == "echo") return Print(json{{"k", "echo"}, {"s", rest}});
    if (cmd == "ad") return Ad(rest);
    if (cmd == "restart" || cmd == "names" || cmd == "channels") {
      if (!rest.empty()) return Error(cmd + ": takes no argument, got " + OptionParser::Quote(rest));
      if (cmd == "restart") return Restart();
      if (cmd == "names") return Names();
      return Channels();
    }
    Error("unknown command: " + Clipped(cmd));
  }

  // A name or word as an error line shows it: whole when short, else its start and its length, so
  // a 100 KB argument is not echoed back whole.
  static std::string Clipped(const std::string& text) {
    constexpr std::size_t kShown = 300;
    if (text.size() <= kShown) return text;
    return text.substr(0, kShown) + "... (" + std::to_string(text.size()) + " bytes)";
  }

  void Wait(const std::string& text) {
    auto seconds = OptionParser::ParseReal(text);
    if (!seconds || *seconds < 0 || *seconds > kMaxWaitSeconds)
      return Error("wait: expected seconds from 0 to 1000000, got " + OptionParser::Quote(text));
    if (*seconds / options_.step > static_cast<double>(kMaxFrames))
      return Error("wait: " + OptionParser::Format(*seconds) + " s at a step of " + OptionParser::Format(options_.step) +
                   " s is more than 10000000 frames");
    RunFor(*seconds);
  }

  void Frames(const std::string& text) {
    auto n = OptionParser::ParseWhole<long>(text);
    if (!n || *n < 0 || *n > kMaxFrames)
      return Error("frames: expected a whole number from 0 to 10000000, got " + OptionParser::Quote(text));
    for (long i = 0; i < *n; ++i) StepFrame();
  }

  void Clock(const std::string& text) {
    auto seconds = OptionParser::ParseReal(text);
    if (!seconds) return Error("clock: expected a number of seconds, got " + OptionParser::Quote(text));
    double now = std::chrono::duration<double>(clock_->UtcNow().time_since_epoch()).count();
    double to = now + *seconds;
    if (!(to >= 0 && to < kClockEndSeconds))
      return Error("clock: the real clock stays from 1970-01-01 to 2200-01-01 UTC; " + OptionParser::Format(*seconds) +
                   " s from now is outside");
    clock_->Advance(std::chrono::duration<double>(*seconds));
  }

  void Tap(const std::string& name) {
    if (name.empty()) return Error("tap: which object?");
    engine::TapResult r = engine::Input::TapObject(app_->world(), name);
    if (!r.clicked || !r.error.empty())
      Error("tap " + Clipped(name) + ": " + (r.error.empty() ? "nothing happened" : Clipped(r.error)));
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

  void Channels() {
    for (const auto& [name, channel] : core::ChannelRegistry::All())
      Print(json{{"k", "catalogue"}, {"n", name}, {"a", channel->ArgumentKinds()}, {"raise", channel->RaisableFromScript()}});
  }

  // A preferences change in neither the file nor its side file is a failed run (the store said so
  // on standard error); one kept for the next start is not.
  void QuitApp() {
    app_->Quit();
    if (!app_->runtime().prefs.AllChangesKept()) preferencesLost_ = true;
  }

  void Restart() {
    QuitApp();
    core::SetChannelTrace({});
    if (!Start()) Error("restart: the app did not start again; the script stops");
  }

  void Ad(const std::string& text) {
    std::optional<platform::AdShowPolicy> policy = platform::AdShowPolicy::Parse(text);
    if (!policy)
      return Error(std::string("ad: expected ") + platform::AdShowPolicy::kAccepted + ", got " + OptionParser::Quote(text));
    adPolicy_ = *policy;
    app_->phone().ads.SetShowPolicy(*policy);
  }

  void Net(const std::string& arg) {
    if (arg != "on" && arg != "off") return Error("net: on or off");
    app_->runtime().web.SetOffline(arg == "off");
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
    if (!o) return Error(ambiguity.empty() ? "dump: no object named " + Clipped(name) : "dump: " + Clipped(ambiguity));
    DumpObject(*o, name);
  }

  void DumpObject(const engine::GameObject& object, const std::string& name) {
    const engine::GameObject* o = &object;
    json j{{"k", "state"}, {"n", name}, {"active", o->activeInHierarchy()}};
    if (auto* t = o->GetComponent<engine::Text>()) j["text"] = t->text;
    if (auto* s = o->GetComponent<engine::Selectable>()) j["interactable"] = s->IsInteractable();
    if (auto* i = o->GetComponent<engine::Image>()) {
      j["fill"] = Rounded(i->fillAmount);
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
      j["camera"] = {{"pos", {p.x, p.y, p.z}}, {"rot", {r.x, r.y, r.z}}, {"fov", c->fieldOfView}};
    }
    Print(j);
  }

  // Arguments: numbers, true/false, or texts (a text with spaces in double quotes).
  void Raise(const std::string& rest) {
    std::istringstream in(rest);
    std::string name;
    in >> name;
    if (name.empty()) return Error("raise: which channel?");
    nlohmann::json args = nlohmann::json::array();
    in >> std::ws;
    while (in.peek() != EOF) {
      std::string token;
      if (in.peek() == '"') {
        in.get();
        std::getline(in, token, '"');
        args.push_back(token);
      } else {
        in >> token;
        if (token == "true" || token == "false")
          args.push_back(token == "true");
        else if (auto n = Number(token))
          args.push_back(*n);
        else
          args.push_back(token);
      }
      in >> std::ws;
    }
    std::string error;
    if (!core::ChannelRegistry::RaiseFromJson(name, args, error)) Error(Clipped(error));
  }

  static std::optional<nlohmann::json> Number(const std::string& t) {
    if (auto i = OptionParser::ParseWhole<long long>(t)) return nlohmann::json(*i);
    if (auto d = OptionParser::ParseReal(t)) return nlohmann::json(*d);
    return std::nullopt;
  }

  const DriverOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  std::shared_ptr<engine::ManualClock> clock_ = std::make_shared<engine::ManualClock>(std::chrono::system_clock::now());
  std::unique_ptr<App> app_;
  std::optional<platform::AdShowPolicy> adPolicy_;  // the last `ad` command's
  bool preferencesLost_ = false;
};

}  // namespace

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
          std::error_code ec;
          if (v.empty() || std::filesystem::is_directory(v, ec)) return "a script file (not a folder) or - for standard input";
          out.script = v;
          return std::nullopt;
        });
  return p;
}

int RunHeadless(const DriverOptions& options, std::istream& script, std::ostream& out, std::ostream& err) {
  Driver driver(options, out, err);
  return driver.Run(script);
}

}  // namespace app

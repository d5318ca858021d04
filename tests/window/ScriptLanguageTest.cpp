// The window and the headless driver read one script language: a line the driver refuses is
// refused by the window too, with the same message, and a command they both run fails alike.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/HeadlessDriver.h"
#include "window/PlayScript.h"
#include "window/SessionFixture.h"

using nlohmann::json;

namespace {

// A host at the smallest step that counts the frames the script asks for.
struct CountingHost : app::window::ScriptHost {
  double time = 0;
  std::vector<std::string> errors;
  std::string Tap(const std::string&) override { return ""; }
  std::string MoveClock(double) override { return ""; }
  std::string SetAdPolicy(const std::string&) override { return ""; }
  std::string Screenshot(const std::string&, const std::optional<std::string>&) override { return ""; }
  void Echo(const std::string&) override {}
  void Error(const std::string& t) override { errors.push_back(t); }
  double UnscaledTime() const override { return time; }
  double Step() const override { return app::kMinStep; }
};

TEST(ScriptLanguageTest, AWaitOfMoreFramesThanAScriptMayRunIsRefusedNotRun) {
  std::istringstream in("wait 400000\nwait 1\n");
  app::window::PlayScript script(in);
  CountingHost host;
  long steps = 0;
  while (auto n = script.Advance(host)) {
    steps += *n;
    host.time = static_cast<double>(steps) * host.Step();
    ASSERT_LT(steps, 10'000'001) << "the window ran a wait the driver refuses";
  }
  EXPECT_EQ(host.errors, (std::vector<std::string>{"wait: 400000 s at a step of 0.001 s is more than 10000000 frames"}));
  EXPECT_EQ(steps, 1000) << "a wait in bounds runs at the step";
}

struct ScriptLanguageSessionTest : testing_support::SessionFixture {
  // The error lines when the headless driver runs the script at `step`.
  std::vector<json> HeadlessErrors(const std::string& script, double step) {
    app::DriverOptions o;
    o.dataDir = dir.path() / "headless";
    o.assetsDir = testing_support::kBuiltAssets;
    o.step = step;
    o.script = "script";
    std::istringstream in(script);
    std::ostringstream output, errors;
    EXPECT_EQ(app::RunHeadless(o, in, output, errors), 0) << errors.str();
    return Errors(output.str());
  }
  static std::vector<json> Errors(const std::string& output) {
    std::vector<json> errors;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
      if (json j = json::parse(line); j["k"] == "error") errors.push_back(j);
    return errors;
  }
};

TEST_F(ScriptLanguageSessionTest, TheWindowRefusesWhatTheDriverRefusesWithItsMessages) {
  const std::string script =
      "clock 1e12\nclock -1e12\nwait 400000\nad sometimes\nad\nframes 2.5\nwait -1\ntap\ntap nothing\nscreenshot\necho done\n";
  std::ofstream(dir.path() / "script.txt") << script;
  options.script = dir.path() / "script.txt";
  options.step = app::kMinStep;
  Start();
  EXPECT_EQ(session->Run(), 0);
  const std::vector<json> window = Errors(out.str());
  std::vector<json> headless = HeadlessErrors(script, app::kMinStep);
  ASSERT_EQ(headless.size(), window.size()) << out.str();
  // Only what a front end does not run differs: the driver takes no screenshots.
  const std::size_t screenshot = 9;
  EXPECT_EQ(headless[screenshot]["s"], "unknown command: screenshot");
  EXPECT_EQ(window[screenshot]["s"], "screenshot: expected FILE and optionally the NAME of an object that must show");
  for (std::size_t i = 0; i < window.size(); ++i) {
    if (i == screenshot) continue;
    EXPECT_EQ(window[i], headless[i]) << i;
  }
  EXPECT_EQ(window[0]["s"], "clock: the real clock stays from 1970-01-01 to 2200-01-01 UTC; 1e+12 s from now is outside");
  EXPECT_EQ(window[2]["s"], "wait: 400000 s at a step of 0.001 s is more than 10000000 frames");
}

}  // namespace

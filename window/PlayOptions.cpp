/*
 * Builds the parser that fills a PlayOptions; no argument is read yet. Plain options use
 * ready-made converters bound to a field, while lambdas handle those that fill an optional number
 * or keep extra text. A lambda returns nothing when it accepts a value, otherwise the fault as
 * text, and it stores its own field only after the check has passed.
 */
#include "window/PlayOptions.h"

#include <limits>

#include "app/App.h"
#include "app/HeadlessDriver.h"

namespace app::window {

// The parser keeps references into `out`, so `out` must stay alive and in place until parsing is
// done.
OptionParser PlayCommandLine(PlayOptions& out) {
  OptionParser p("tobin play",
                 "Opens the phone preview: the app in a window, a click is a tap; Escape or closing the window quits as a phone "
                 "does. Keys: F1 lists the tester keys.");
  // The defaults named in the help are only text. An option that is not given leaves its optional
  // empty, and the code that uses the options has to supply the default.
  p.Add("--data-dir", "DIR", "the data folder (default " + engine::DefaultDataDir().string() + ")", OptionParser::Path(out.dataDir));
  p.Add("--assets", "DIR", "the built-in files folder (default " + DefaultAssetsDir().string() + ")", OptionParser::Path(out.assetsDir));
  p.Add("--device", "FILE", "the device profile: resolution, dpi, safe area, platform (default: an Android phone)",
        OptionParser::Path(out.deviceFile));
  p.Add("--pack-server", "URL", "the level pack server's base address (default: the configured one)", OptionParser::Address(out.packServer));
  p.Add("--seed", "N", "seed of the app's random numbers (default: a new one from the operating system each start)",
        [&out](const std::string& v) -> std::optional<std::string> {
          std::uint64_t seed = 0;
          // Whole makes a converter, which is called at once with the typed text. Parsing into a
          // local keeps a refused value from leaving a seed behind, and since 0 is a valid seed,
          // only an empty optional means that none was given.
          if (auto fault = OptionParser::Whole<std::uint64_t>(seed, 0, std::numeric_limits<std::uint64_t>::max())(v)) return fault;
          out.seed = seed;
          return std::nullopt;
        });
  // The converter is made once, when the lambda is, and writes to `out.step` itself. The typed
  // text is kept only after it accepts: 0.05 sets both fields, while a refused value leaves
  // stepText as it was.
  p.Add("--step", "SECONDS", "the game's fixed frame step, from 0.001 to 1 (default 1/30, as headless); frames show at 60 a second",
        [&out, real = OptionParser::Real(out.step, kMinStep, kMaxStep, "seconds")](const std::string& v) -> std::optional<std::string> {
          if (auto fault = real(v)) return fault;
          out.stepText = v;
          return std::nullopt;
        });
  p.Add("--frames", "N", "quit after N presented frames, from 1 to 100000000 (for measuring)",
        [&out](const std::string& v) -> std::optional<std::string> {
          auto n = OptionParser::ParseWhole<long>(v);
          // The test for an empty result must come first, because the others read the number. Both
          // ends are allowed: 1 and 100000000 pass, 0 and 100000001 do not.
          if (!n || *n < 1 || *n > 100'000'000) return "a whole number from 1 to 100000000";
          out.frames = *n;
          return std::nullopt;
        });
  p.Add("--record", "FILE", "write the session as a script that 'tobin headless --script FILE' replays", OptionParser::Path(out.record));
  p.Add("--script", "FILE", "drive the window by a script: tap, wait, frames, clock, ad, screenshot, echo (docs/recording.md)",
        OptionParser::Path(out.script));
  p.Add("--watch", "", "rebuild the level packs when a level source changes and reload the level in place", OptionParser::Flag(out.watch));
  p.Add("--sources", "DIR", "the level sources --watch rebuilds (default " + (std::filesystem::path(TOBIN_SOURCE_DIR) / "story").string() + ")",
        OptionParser::Path(out.sources));
  p.Add("--scale", "F", "window pixels per phone pixel, from 0.1 to 2 (default: as large as fits the display, at most 0.4)",
        [&out](const std::string& v) -> std::optional<std::string> {
          auto f = OptionParser::ParseReal(v);
          // The bounds are inclusive, and a refused number leaves the scale empty, so the window
          // would still pick its own size.
          if (!f || *f < 0.1 || *f > 2) return "a number from 0.1 to 2";
          out.scale = *f;
          return std::nullopt;
        });
  p.Add("--redraw", "", "draw every frame anew, even one that looks like the frame on screen (for measuring the renderer)",
        OptionParser::Flag(out.redraw));
  p.Add("--mute", "", "start with the sound off (M turns it on; the sound device opens then)", OptionParser::Flag(out.mute));
  return p;
}

}  // namespace app::window

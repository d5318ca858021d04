// `tobin play` as a person runs it: its command line, and a run on SDL's dummy drivers that quits
// after --frames presented frames with the preferences saved.
#include <gtest/gtest.h>

#include "window/PlayOptions.h"
#include "support/TempDir.h"
#include "window/SoftwareCanvas.h"
#include "../app/RunTobin.h"

namespace {

using testing_support::ProgramRun;
using testing_support::RunTobin;

TEST(PlayCommandLine, AnswersHelpAndRefusesWhatItDoesNotTake) {
  // Help goes to the output stream with status 0; refusals below go to the error stream.
  ProgramRun help = RunTobin({"play", "--help"});
  EXPECT_EQ(help.status, 0);
  // The space after "--watch" keeps a longer option that merely starts with those letters from
  // satisfying the search.
  for (const char* option : {"--frames N", "--record FILE", "--watch ", "--device FILE", "--data-dir DIR", "--pack-server URL", "--script FILE"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option << "\n" << help.out;
  EXPECT_NE(RunTobin({"--help"}).out.find("  play "), std::string::npos);

  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // The numbers sit outside their ranges, 0 just under the 1 that --frames starts at and 5 above
  // the 2 that --scale ends at. The rest cover a value given to a flag, a repeated flag, a wrong
  // address scheme and a stray word.
  for (const Case& c : {Case{{"play", "--frames", "0"}, "--frames: expected a whole number from 1 to 100000000, got '0'"},
                        Case{{"play", "--watch=yes"}, "--watch takes no value"},
                        Case{{"play", "--watch", "--watch"}, "--watch is given twice"},
                        Case{{"play", "--scale", "5"}, "--scale: expected a number from 0.1 to 2, got '5'"},
                        Case{{"play", "--pack-server", "ftp://x"}, "--pack-server: expected an http:// or https:// address"},
                        Case{{"play", "window"}, "unexpected argument 'window'"}}) {
    ProgramRun r = RunTobin(c.args);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Exactly one line means the message comes alone, without the help text after it.
    EXPECT_EQ(r.ErrLines(), 1u) << r.err;
  }
}

TEST(PlayCommandLine, FramesQuitsAfterThatManyAndSavesThePreferences) {
  testing_support::UseDummySdlDrivers();  // inherited by the program
  testing_support::TempDir tmp;
  // Nothing here creates the data folder, so the run has to make it as well as save into it.
  ProgramRun r = RunTobin({"play", "--frames", "5", "--mute", "--scale", "0.2", "--data-dir", (tmp.path() / "data").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(tmp.path() / "data" / "prefs.sqlite"));
  ProgramRun missing = RunTobin({"play", "--frames", "1", "--script", (tmp.path() / "none.txt").string()});
  // Status 1 is for a well-formed command line whose file cannot be used; the malformed ones above
  // give 2.
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("--script: cannot read"), std::string::npos) << missing.err;
  ProgramRun badDevice = RunTobin({"play", "--frames", "1", "--device", (tmp.path() / "none.json").string(), "--data-dir",
                                   (tmp.path() / "d2").string()});
  EXPECT_EQ(badDevice.status, 1);
  EXPECT_NE(badDevice.err.find("none.json"), std::string::npos) << badDevice.err;
}

}  // namespace

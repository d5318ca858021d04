// The `tobin` command line, through the real program.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/OptionParser.h"
#include "RunTobin.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using testing_support::ProgramRun;
using testing_support::RunTobin;

namespace {

// Puts one command line into a single string for the failure trace. An empty argument shows as '',
// so {"headless", "--data-dir", ""} reads "headless --data-dir ''" rather than ending in an
// invisible space. It also keeps the separator right: once one argument is in, the text is no
// longer empty and the next gets its space. No arguments give an empty string.
std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (auto& a : args) text += (text.empty() ? "" : " ") + (a.empty() ? std::string("''") : a);
  return text;
}

}  // namespace

// A request for help is a success, not a usage error: status 0, the text on standard output and
// nothing on standard error. The row with `--seed 4 -h` holds that -h still counts after another
// option has been read with its value.
TEST(CommandLine, HelpListsEveryOptionOfEachCommandOnStandardOutput) {
  // The strings in `listed` are searched for as plain substrings, so a row fixes an option's
  // spelling and value name but not the order or spacing of the help. The rows using the short -h
  // look for less where the --help row of the same command already covers the options.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> listed;
  } cases[] = {
      {{"--help"}, {"headless", "autoplay", "packserver", "collector", "demo"}},
      {{"-h"}, {"headless", "autoplay", "packserver", "collector", "demo"}},
      {{"headless", "--help"}, {"--data-dir DIR", "--assets DIR", "--device FILE", "--pack-server URL", "--collector URL",
                                "--seed N", "--development", "--step SECONDS", "--script FILE|-", "-h, --help"}},
      {{"headless", "--seed", "4", "-h"}, {"--script FILE|-"}},
      {{"autoplay", "--help"}, {"--levels N", "--seed N", "--wrong RATE", "--data-dir DIR", "--assets DIR",
                                "--pack-server URL", "--collector URL", "--economy", "--players N", "--jobs N",
                                "-h, --help", "saves for the cheapest one"}},
      {{"autoplay", "-h"}, {"--levels N"}},
      {{"packserver", "--help"}, {"--port N", "--packs DIR", "-h, --help"}},
      {{"collector", "--help"}, {"--port N", "--ledger FILE", "-h, --help"}},
      {{"demo", "--help"}, {"usage: tobin demo", "-h, --help"}},
  };
  // The trace names the failing command line, as the expectations below are shared by the whole
  // table and would otherwise not tell which row broke.
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    ProgramRun r = RunTobin(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const auto& line : c.listed) EXPECT_NE(r.out.find(line), std::string::npos) << line << " missing in\n" << r.out;
  }
  // One line per option: the headless help has its nine options, the help option and three heading lines.
  ProgramRun headless = RunTobin({"headless", "--help"});
  // The sum is 9 + 1 + 3 = 13. An option added to headless, or a description that wraps onto a
  // second line, changes the count, and this number has to change with it.
  EXPECT_EQ(std::count(headless.out.begin(), headless.out.end(), '\n'), 13) << headless.out;
}

// A wrong command line has its own exit status, 2, and leaves standard output empty, so a caller
// that reads results from there never takes an error for one. The rows cover bad values, missing
// values, repeated options, options that need another one, stray words and unknown names.
TEST(CommandLine, WrongCommandLinesExitTwoWithOneLineNamingTheFault) {
  testing_support::TempDir tmp;
  // An existing folder, for the row that passes a folder as --script. It has to exist, or that row
  // would meet the "cannot read" refusal of the next path instead.
  const std::string folder = tmp.path().string();
  // Nothing creates this path, so the row using it meets a file that is absent inside a folder
  // that is there.
  const std::string missing = (tmp.path() / "no-such-script").string();
  // Far too long for an integer type, so it tests both the overflow and the length of the message.
  // Its row expects "got '7777" without a closing quote, because the echoed value may be cut
  // short.
  const std::string longNumber(100000, '7');
  // Rows that begin with "tobin <command>:" also fix which command speaks; the others check just
  // the part that matters to them. The seed row with three players has a limit two below the
  // 64-bit maximum: ...613 where a single run takes up to ...615, so ...614 is refused there
  // though it is a valid seed alone. `oneLine` is turned off for the empty command line, whose
  // answer may run over more lines.
  struct Case {
    std::vector<std::string> args;
    std::string fragment;
    bool oneLine = true;
  } cases[] = {
      {{"autoplay", "--levels", "3x"}, "tobin autoplay: --levels: expected a whole number from 1 to 10000, got '3x'"},
      {{"autoplay", "--levels", "0"}, "--levels: expected a whole number from 1 to 10000"},
      {{"autoplay", "--levels", longNumber}, "--levels: expected a whole number from 1 to 10000, got '7777"},
      {{"packserver", "--port", "18090x"}, "tobin packserver: --port: expected a whole number from 0 to 65535, got '18090x'"},
      {{"packserver", "--port", "1.5"}, "--port: expected a whole number from 0 to 65535, got '1.5'"},
      {{"packserver", "--port", "65536"}, "--port: expected a whole number from 0 to 65535"},
      {{"packserver", "--port", " 80"}, "--port: expected a whole number"},
      {{"headless", "--step", "0.5x"}, "tobin headless: --step: expected a number of seconds from 0.001 to 1, got '0.5x'"},
      {{"headless", "--step", "1e-9"}, "--step: expected a number of seconds from 0.001 to 1"},
      {{"headless", "--step", "inf"}, "--step: expected a number of seconds"},
      {{"headless", "--step=2"}, "--step: expected a number of seconds from 0.001 to 1, got '2'"},
      {{"autoplay", "--wrong", "nan"}, "--wrong: expected a number from 0 to 1, got 'nan'"},
      {{"autoplay", "--wrong", "1.01"}, "--wrong: expected a number from 0 to 1"},
      {{"autoplay", "--seed", "1.9"}, "--seed: expected a whole number from 0 to 18446744073709551615, got '1.9'"},
      {{"headless", "--seed", "-1"}, "--seed: expected a whole number from 0"},
      {{"headless", "--data-dir", ""}, "tobin headless: --data-dir: expected a non-empty path, got ''"},
      {{"autoplay", "--data-dir", ""}, "tobin autoplay: --data-dir: expected a non-empty path, got ''"},
      {{"packserver", "--packs", ""}, "tobin packserver: --packs: expected a non-empty path, got ''"},
      {{"autoplay", "--pack-server", "ftp://example.org/"}, "--pack-server: expected an http:// or https:// address"},
      {{"headless", "--collector", "127.0.0.1:9"}, "tobin headless: --collector: expected an http:// or https:// address"},
      {{"autoplay", "--collector", ""}, "tobin autoplay: --collector: expected an http:// or https:// address"},
      // Addresses every send would fail on: refused here as the settings file refuses them.
      {{"headless", "--collector", "http://127.0.0.1:9/a b"}, "tobin headless: --collector: expected an http:// or https:// address"},
      {{"autoplay", "--collector", "http://[::1"}, "--collector: expected an http:// or https:// address with a host"},
      {{"headless", "--pack-server", "http://[::1"}, "tobin headless: --pack-server: expected an http:// or https://"},
      {{"autoplay", "--pack-server", "http://127.0.0.1:8080/x\ty/"}, "--pack-server: expected an http:// or https://"},
      {{"headless", "--pack-server", "http://:8080/"}, "--pack-server: expected an http:// or https://"},
      {{"headless", "--collector", "http://127.0.0.1:99999"}, "--collector: expected an http:// or https://"},
      {{"autoplay", "--collector", "https://"}, "--collector: expected an http:// or https://"},
      {{"collector", "--port", "70000"}, "tobin collector: --port: expected a whole number from 0 to 65535, got '70000'"},
      {{"collector", "--ledger", ""}, "tobin collector: --ledger: expected a non-empty path, got ''"},
      {{"collector", "now"}, "tobin collector: unexpected argument 'now'"},
      {{"headless", "--script", folder}, "--script: expected a script file (not a folder) or - for standard input"},
      {{"headless", "--script", missing}, "--script: cannot read '" + missing + "'"},
      {{"headless", "stray"}, "tobin headless: unexpected argument 'stray'"},
      {{"autoplay", "--levels", "2", "stray"}, "tobin autoplay: unexpected argument 'stray'"},
      {{"demo", "now"}, "tobin demo: unexpected argument 'now'"},
      {{"autoplay", "--levels"}, "tobin autoplay: --levels needs a value (N)"},
      {{"autoplay", "--levels", "--seed", "3"}, "--levels needs a value (N)"},
      {{"headless", "--frobnicate", "1"}, "tobin headless: unknown option '--frobnicate'"},
      {{"packserver", "-p", "80"}, "unknown option '-p'"},
      {{"autoplay", "--levels", "1", "--levels", "2"}, "--levels is given twice"},
      {{"autoplay", "--players", "3"}, "tobin autoplay: --players is an option of --economy"},
      {{"autoplay", "--jobs", "2", "--levels", "1"}, "tobin autoplay: --jobs is an option of --economy"},
      {{"autoplay", "--economy", "--players", "0"}, "--players: expected a whole number from 1 to 1000, got '0'"},
      {{"autoplay", "--economy", "--jobs", "257"}, "--jobs: expected a whole number from 1 to 256"},
      {{"autoplay", "--economy=yes"}, "tobin autoplay: --economy takes no value"},
      {{"autoplay", "--economy", "--players", "3", "--seed", "18446744073709551614"},
       "tobin autoplay: --seed: with 3 players, at most 18446744073709551613"},
      {{"headless", "--development=yes"}, "tobin headless: --development takes no value"},
      {{"headless", "--development", "yes"}, "tobin headless: unexpected argument 'yes'"},
      {{"headless", "--development", "--development"}, "--development is given twice"},
      {{"frobnicate"}, "tobin: unknown command 'frobnicate'"},
      {{}, "tobin: which command?", false},
  };
  for (const auto& c : cases) {
    // Cut to 80 characters because of the row with the 100000-digit number: "autoplay --levels "
    // takes 18, which leaves 62 sevens in the trace instead of the whole value.
    SCOPED_TRACE(Joined(c.args).substr(0, 80));
    ProgramRun r = RunTobin(c.args);
    EXPECT_EQ(r.status, 2);
    // The output shown on failure is cut as well, since a program that did echo the long value
    // would otherwise flood the test log.
    EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err.substr(0, 300);
    EXPECT_EQ(r.out, "") << "errors go to standard error";
    // The line count alone would pass a single line holding 100000 digits, so the size is bounded
    // separately. The bound is on the complete message, which means a new message with a long
    // explanation has to fit in it too.
    if (c.oneLine) {
      EXPECT_EQ(r.ErrLines(), 1u) << r.err.substr(0, 300);
      EXPECT_LT(r.err.size(), 300u) << "a long value is not echoed whole";
    }
  }
}

// Mixes `--name=value` with `--name value` in one command line and takes two values at the edge of
// their range: 0.001 is the shortest step accepted and 18446744073709551615 the largest seed. The
// refusals next to these limits are in the table of wrong command lines.
TEST(CommandLine, ValuesInEitherFormRunTheCommand) {
  testing_support::TempDir tmp;
  fs::path script = tmp.path() / "script";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the program opens the script.
  std::ofstream(script) << "frames 2\necho done\n";
  ProgramRun r = RunTobin({"headless", "--data-dir=" + (tmp.path() / "data").string(), "--step", "0.001", "--seed",
                           "18446744073709551615", "--development", "--script", script.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  // Compared as raw text, so the key order and the absence of spaces are part of what is checked.
  // The echo stands last in the script, which shows that the frames before it ran.
  EXPECT_NE(r.out.find(R"({"k":"echo","s":"done"})"), std::string::npos) << r.out;
  // The store turns up under the folder given with `=`, so that value was really used and not
  // merely parsed.
  EXPECT_TRUE(fs::exists(tmp.path() / "data" / "prefs.sqlite"));
}

// The one address check of --collector, --pack-server, the SDK settings and game.json.
TEST(CommandLine, AnAddressIsOneEveryRequestCanBeSentTo) {
  // Forms that must stay accepted: a bracketed IPv6 host with and without a port, a missing path,
  // a query and fragment, a user name before the host, and a percent-escape.
  for (const char* good : {"http://127.0.0.1:8080/", "https://packs.example.com/tobin/", "http://[::1]:9/collect",
                           "http://[::1]", "http://localhost", "https://a.example.com:443/x?y=1#z",
                           "http://user@host.example.com/", "http://h/%20"}) {
    SCOPED_TRACE(good);
    EXPECT_TRUE(engine::IsHttpAddress(good));
  }
  // The scheme has to be in lower case, and the port in an address runs from 1 to 65535: 0 is
  // refused here although --port accepts it. Brackets must close, hold a valid address and be
  // followed by nothing but a port or path. Spaces, control characters and angle brackets are
  // refused wherever they stand.
  for (const char* bad : {"", "http://", "https://", "ftp://x/", "HTTP://x/", "127.0.0.1:9", "http://a b/",
                          "http://x/a b", "http://x/\t", "http://[::1", "http://[::1]x/", "http://[]/", "http://[g::1]/",
                          "http://:80/", "http://x:/", "http://x:0/", "http://x:65536/", "http://x:8o/", "http:///path",
                          "http://x/<y>", "http://x/\x7f"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(engine::IsHttpAddress(bad));
  }
}

// The complete text has to be the number: a space, a plus sign or a trailing letter makes it no
// number at all, where a lenient reader would take "3x" as 3.
TEST(CommandLine, NumbersAreReadWhole) {
  using app::OptionParser;
  // An empty optional means the text must be refused. "0.5" and "1e-3" are refused as whole
  // numbers but read as reals. 9223372036854775808 is one more than a long long holds, so it is
  // refused as whole, while a double represents it exactly. "1e400" is beyond a double and must be
  // refused, not turned into infinity.
  struct Case {
    const char* text;
    std::optional<long long> whole;
    std::optional<double> real;
  } cases[] = {
      {"12", 12, 12.0},       {"-3", -3, -3.0},    {"0.5", {}, 0.5},        {"1e-3", {}, 0.001},
      {"3x", {}, {}},         {"", {}, {}},        {" 1", {}, {}},          {"1 ", {}, {}},
      {"+1", {}, {}},         {"nan", {}, {}},     {"-inf", {}, {}},        {"1e400", {}, {}},
      {"0x10", {}, {}},       {"9223372036854775808", {}, 9223372036854775808.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Comparing optionals checks refusal and value at once: an empty one equals another empty one
    // but no number, not even 0.
    EXPECT_EQ(OptionParser::ParseWhole<long long>(c.text), c.whole);
    EXPECT_EQ(OptionParser::ParseReal(c.text), c.real);
  }
  // A negative text must not wrap round to 4294967295 in an unsigned type.
  EXPECT_EQ(OptionParser::ParseWhole<unsigned>("-1"), std::nullopt);
  // One past the largest 32-bit int: the range checked is that of the requested type, as the same
  // text would fit a long long.
  EXPECT_EQ(OptionParser::ParseWhole<int>("2147483648"), std::nullopt);
}

/*
 * Checks which addresses UrlOpener agrees to open, what it passes to a launcher callback or to a
 * real opener program, and what it records about the attempt. The tests either swap the launch
 * step through SetLauncher or name a program in the constructor, and then compare both the result
 * of Open and the (address, result) pairs in History. A separate test sets environment variables
 * to see which folder DefaultDataDir picks from them.
 */
#include <gtest/gtest.h>

#include "support/TempDir.h"
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "engine/services/Application.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class UrlOpenerTest : public ::testing::Test {
 protected:

  // Must stay declared before dir_, whose initializer reads it: members are initialized in
  // declaration order.
  testing_support::TempDir tmp_;
  fs::path dir_ = tmp_.path();
};

struct AddressCase {
  const char* url;
  bool allowed;
};

const AddressCase kAddresses[] = {
    {"https://store.example.com/apps/details?id=x", true},
    {"http://example.com", true},
    {"HTTPS://EXAMPLE.COM/Path", true},
    {"MAILTO:x@y.z", true},
    {"mailto:support@tobin.game?subject=Hi%20there", true},
    {"http://x;rm%20-rf%20/$(id)`id`|&>out", true},  // odd for a shell, harmless as one argument
    {"javascript:alert(1)", false},
    {"file:///etc/passwd", false},
    {"http://a b", false},
    {"http://x;rm -rf /", false},  // contains spaces
    {"https://x\n", false},
    {"https://x\tz", false},
    {"https://x\x7f", false},
    {"market://details?id=x", false},
    {"httpx://x", false},
    {"http:", false},
    {"http:x", false},
    {"http:///etc/passwd", false},
    {"mailto:", false},
    {"-https://x", false},  // would read as an option to the opener
    {"://x", false},
    {"", false},
    {"https", false},
};

TEST_F(UrlOpenerTest, OnlyWebAndMailAddressesWithoutSpacesAreOpened) {
  UrlOpener opener;
  std::vector<std::string> launched;
  // Returns true for every address, so a false from Open below can only come from the address
  // check.
  opener.SetLauncher([&](const std::string& url) {
    launched.push_back(url);
    return true;
  });
  std::vector<std::pair<std::string, bool>> expectedHistory;
  std::vector<std::string> expectedLaunched;
  for (const auto& c : kAddresses) {
    EXPECT_EQ(UrlOpener::IsAllowed(c.url), c.allowed) << c.url;
    EXPECT_EQ(opener.Open(c.url), c.allowed) << c.url;
    // Refused addresses enter the history as well, with false, in the order of the calls.
    expectedHistory.emplace_back(c.url, c.allowed);
    if (c.allowed) expectedLaunched.push_back(c.url);
  }
  // The launcher sees the exact text of each accepted address, and nothing refused.
  EXPECT_EQ(launched, expectedLaunched);
  EXPECT_EQ(opener.History(), expectedHistory);
}

TEST_F(UrlOpenerTest, LauncherFailureIsRecorded) {
  UrlOpener opener;
  opener.SetLauncher([](const std::string&) { return false; });
  EXPECT_FALSE(opener.Open("https://example.com"));
  ASSERT_EQ(opener.History().size(), 1u);
  EXPECT_FALSE(opener.History()[0].second);
}

// The real start path: a stand-in opener script records its argument count and arguments. Were the
// address ever read by a shell, the commands inside it would leave marker files behind.
TEST_F(UrlOpenerTest, ProgramReceivesTheAddressAsOneArgument) {
  fs::path script = dir_ / "fake-open";
  fs::path out = dir_ / "args.txt";
  // printf reuses its format for each argument, so the file holds the count and then one argument
  // per line. Writing to a .tmp name and renaming it keeps the wait loop below from seeing a
  // half-written file.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << out.string() << ".tmp\"\nmv \""
                        << out.string() << ".tmp\" \"" << out.string() << "\"\n";
  fs::permissions(script, fs::perms::owner_all);
  const std::string marker = (dir_ / "pwned").string();
  // ${IFS} gives a shell its blank without putting a space in the address, which would be refused.
  // The four markers cover a command after a semicolon, $(), backticks and a redirection.
  const std::string url = "http://x/;touch${IFS}" + marker + "1;$(touch${IFS}" + marker + "2)`touch${IFS}" + marker +
                          "3`|&>" + marker + "4";
  UrlOpener opener(script.string());
  ASSERT_TRUE(opener.Open(url));
  // The opener runs detached; its output appears when it is done.
  for (int i = 0; i < 1000 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1\n" + url + "\n");
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(fs::exists(marker + std::to_string(i))) << i;
  EXPECT_EQ(opener.History(), (std::vector<std::pair<std::string, bool>>{{url, true}}));
}

TEST_F(UrlOpenerTest, ProgramThatCannotStartGivesFalse) {
  fs::path notExecutable = dir_ / "not-executable";
  std::ofstream(notExecutable) << "#!/bin/sh\n";
  // A missing path, a bare name that no folder provides, and a file that exists but lacks the
  // execute permission.
  const std::string programs[] = {(dir_ / "no-such-program").string(), "tobin-no-such-opener-program",
                                  notExecutable.string()};
  for (const auto& program : programs) {
    UrlOpener opener(program);
    EXPECT_FALSE(opener.Open("https://example.com")) << program;
    ASSERT_EQ(opener.History().size(), 1u);
    EXPECT_FALSE(opener.History()[0].second);
  }
}

TEST(DefaultDataDirTest, FollowsXdgDataHome) {
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  const char* savedHome = std::getenv("HOME");
  // Copied because setenv and unsetenv may invalidate the text getenv points to; afterwards the
  // pointers only tell unset from empty.
  std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
  struct Case {
    const char* xdg;  // nullptr = unset
    const char* expected;
  };
  const Case cases[] = {{"/data/xdg", "/data/xdg/tobin"},
                        {nullptr, "/home/player/.local/share/tobin"},
                        {"", "/home/player/.local/share/tobin"},
                        {"relative/dir", "/home/player/.local/share/tobin"}};
  setenv("HOME", "/home/player", 1);
  for (const auto& c : cases) {
    if (c.xdg)
      setenv("XDG_DATA_HOME", c.xdg, 1);
    else
      unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DefaultDataDir(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
  if (savedXdg) setenv("XDG_DATA_HOME", xdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  if (savedHome) setenv("HOME", home.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
}  // namespace engine

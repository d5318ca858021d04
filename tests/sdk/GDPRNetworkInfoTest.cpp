/*
 * Checks how the list of consent partners is read, refused and cached, and what the shipped copy
 * may contain. The fixture's tests write a list into a temporary folder, then either call Load on
 * it, which throws on a fault, or rebuild the runtime over that folder and ask Entries, which logs
 * the fault and returns nothing. A start of the whole app through the headless driver must stop on
 * such a fault. The last test scans the JSON files in the source assets and accepts only hosts
 * reserved for examples or the local machine.
 */
#include "sdk/consent/GDPRNetworkInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/HeadlessDriver.h"
#include "engine/base/FieldReader.h"
#include "engine/base/Log.h"
#include "support/RuntimeFixture.h"
#include "support/TempDir.h"

namespace Tandem {
namespace {

namespace fs = std::filesystem;

class GDPRNetworkInfoTest : public testing_support::RuntimeFixture {
 protected:
  // The name is the same each time, so a second call replaces the earlier list.
  fs::path Write(const std::string& text) {
    fs::path file = folder.path() / GDPRNetworkInfo::kFileName;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  testing_support::TempDir folder;
};

TEST_F(GDPRNetworkInfoTest, ReadsThePartnersInOrder) {
  const fs::path file = Write(R"([{"name": "A", "link": "https://a.example.com/p"}, {"link": "http://b.example.com", "name": "B b"}])");
  // The second entry gives its link before its name: the order of keys inside an entry does not
  // matter, while the order of entries is kept.
  EXPECT_EQ(GDPRNetworkInfo::Load(file),
            (std::vector<GDPRNetworkInfo::Entry>{{"A", "https://a.example.com/p"}, {"B b", "http://b.example.com"}}));
  EXPECT_TRUE(GDPRNetworkInfo::Load(Write("[]")).empty()) << "no partners, no links";
}

TEST_F(GDPRNetworkInfoTest, RefusesAMalformedListNamingTheEntryAndTheFault) {
  // An empty fault is found in any message, so those cases check only that a FieldError naming the
  // file is thrown. The javascript case needs the longer raw string delimiter because its text
  // contains a parenthesis followed by a quote, which would end a plain one.
  struct Case {
    std::string text;
    std::string fault;
  } cases[] = {
      {R"({"name": "A", "link": "https://a.example.com"})", "expected a list of partners"},
      {R"([{"name": "A", "link": "https://a.example.com"}] x)", ""},
      {"\xEF\xBB\xBF[]", ""},
      {R"([{"name": "A", "link": "https://a.example.com"}, "B"])", "field '[1]': must be an object"},
      {R"([{"name": "A"}])", "field '[0].link'"},
      {R"([{"name": "", "link": "https://a.example.com"}])", "field '[0].name': must not be empty"},
      {R"([{"name": 3, "link": "https://a.example.com"}])", "field '[0].name'"},
      {R"j([{"name": "A", "link": "javascript:alert(1)"}])j", "field '[0].link': expected an http:// or https:// address"},
      {R"([{"name": "A", "link": "mailto:privacy@a.example.com"}])", "field '[0].link'"},
      {R"([{"name": "A", "link": "https://a.example.com/a b"}])", "field '[0].link'"},
      {R"([{"name": "A", "link": "https://"}])", "field '[0].link'"},
      {R"([{"name": "A", "link": "https://a.example.com", "url": "https://b.example.com"}])", "unknown field"},
      {R"([{"name": "A", "name": "B", "link": "https://a.example.com"}])", ""},
  };
  for (const Case& c : cases) {
    const fs::path file = Write(c.text);
    try {
      GDPRNetworkInfo::Load(file);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const engine::FieldError& e) {
      const std::string message = e.what();
      // Searching backwards from position 0 can match only at the start, so this is a test for a
      // prefix.
      EXPECT_EQ(message.rfind(file.string(), 0), 0u) << "the message begins with the file: " << message;
      EXPECT_NE(message.find(c.fault), std::string::npos) << c.text << ": " << message;
    }
  }
  EXPECT_THROW(GDPRNetworkInfo::Load(folder.path() / "missing.json"), engine::FieldError);
}

TEST_F(GDPRNetworkInfoTest, WithoutAStartUpLoadTheRuntimesAssetsAreReadAndAFaultIsAnErrorLine) {
  Write("[{\"name\": \"A\", \"link\": \"https://a.example.com\"}]");
  // The old runtime is destroyed before the new one is built over the folder. Entries then has to
  // read the list itself, as nothing has called Load.
  runtime.reset();
  runtime = MakeRuntime(folder.path());
  EXPECT_EQ(GDPRNetworkInfo::Entries().size(), 1u);

  Write("[oops]");
  // A new runtime is needed for the changed file to be noticed, since the list is read once and
  // then kept.
  runtime.reset();
  runtime = MakeRuntime(folder.path());
  // The capture must come after the rebuild, because it attaches to the log of the runtime that
  // now exists.
  engine::LogCapture log(runtime->log);
  EXPECT_TRUE(GDPRNetworkInfo::Entries().empty());
  EXPECT_EQ(log.Count(engine::Severity::Error), 1u);
  EXPECT_TRUE(log.Contains(GDPRNetworkInfo::kFileName));
  // The failure is remembered as well: a second call neither reads the file again nor adds another
  // error line.
  EXPECT_TRUE(GDPRNetworkInfo::Entries().empty()) << "read once";
  EXPECT_EQ(log.Count(engine::Severity::Error), 1u);
}

TEST(GDPRNetworkInfoAtStart, AMalformedPartnerListStopsTheAppWithTheFileAndField) {
  testing_support::TempDir data, assets;
  fs::copy(fs::path(TOBIN_BINARY_DIR) / "assets", assets.path(), fs::copy_options::recursive);
  std::ofstream(assets.path() / GDPRNetworkInfo::kFileName) << R"([{"name": "A", "link": "ftp://a.example.com"}])";
  app::DriverOptions o;
  o.dataDir = data.path();
  o.assetsDir = assets.path();
  o.script = "test";
  std::istringstream in("wait 1\n");
  std::ostringstream out, err;
  EXPECT_EQ(app::RunHeadless(o, in, out, err), 1);
  EXPECT_NE(err.str().find("GDPRNetworkInfo.json: field '[0].link': expected an http:// or https:// address"), std::string::npos)
      << err.str();
  // No state line was printed, so the start stopped before the game reported anything.
  EXPECT_EQ(out.str().find("\"k\":\"state\""), std::string::npos);
}

// The host of every http(s) address in a text.
std::vector<std::string> HostsIn(const std::string& text) {
  std::vector<std::string> hosts;
  for (std::size_t at = text.find("://"); at != std::string::npos; at = text.find("://", at + 3)) {
    const std::size_t begin = at + 3;
    const std::size_t end = text.find_first_of("/:?#\" \n", begin);
    hosts.push_back(text.substr(begin, end - begin));
  }
  return hosts;
}

bool IsReservedHost(const std::string& host) {
  if (host == "localhost" || host == "127.0.0.1") return true;
  // The added dot makes the match stop at a label: "a.example.com" passes, "badexample.com" does
  // not.
  for (const char* domain : {"example.com", "example.org", "example.net"})
    if (host == domain || host.ends_with(std::string(".") + domain)) return true;
  return host.ends_with(".example");
}

// The app's partners, like its advert network and its store, are stand-ins: every address the
// built-in files name is on a reserved name (example.com and its kind, or this machine), so no
// shipped link names or opens a real company's page.
TEST(GDPRNetworkInfoAtStart, EveryAddressTheAppShipsIsAStandInOnAReservedName) {
  // Counting the hosts keeps the test from passing merely because the scan found nothing; each
  // partner's link should add at least one.
  std::size_t seen = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(TOBIN_SOURCE_DIR) / "assets")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const auto& host : HostsIn(text)) {
      ++seen;
      EXPECT_TRUE(IsReservedHost(host)) << entry.path() << ": " << host;
    }
  }
  const auto partners = GDPRNetworkInfo::Load(fs::path(TOBIN_SOURCE_DIR) / "assets" / GDPRNetworkInfo::kFileName);
  EXPECT_GE(partners.size(), 3u);
  EXPECT_GE(seen, partners.size());
  for (const auto& p : partners) {
    SCOPED_TRACE(p.name);
    // The dots and the slash require a subdomain of example.com followed by a path.
    EXPECT_NE(p.link.find(".example.com/"), std::string::npos);
  }
}

}  // namespace
}  // namespace Tandem

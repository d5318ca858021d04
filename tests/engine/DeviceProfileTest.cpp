/*
 * Loads device profiles from JSON and checks the result: the shipped files by their values, broken
 * ones by the text of the runtime_error that refuses them. Most broken ones come from a parsed
 * copy of the shipped Android file with a single field edited or removed, so a refusal can be
 * pinned on that edit. LoadError writes the text into the test's temporary folder, loads it and
 * turns the throw into a string, where an empty string means that the load went through.
 */
#include "engine/services/DeviceProfile.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include <stdlib.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class DeviceProfileTest : public ::testing::Test {
 protected:

  static fs::path Shipped(const char* name) { return fs::path(TOBIN_SOURCE_DIR) / "assets" / "devices" / name; }

  // The error text from loading `text`, or "" when it loaded.
  std::string LoadError(const std::string& text) {
    fs::path file = dir_ / "device.json";
    // The stream is a temporary, closed at the end of this statement, so the bytes are on file
    // before Load opens it. Opening also truncates, so nothing of an earlier, longer case remains.
    std::ofstream(file) << text;
    try {
      DeviceProfile::Load(file);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }

  testing_support::TempDir tmp_;
  // Must stay below tmp_: members are initialised in declaration order and this one reads
  // tmp_.path().
  fs::path dir_ = tmp_.path();
};

TEST_F(DeviceProfileTest, ShippedAndroidPhoneIsTheDefault) {
  DeviceProfile phone = DeviceProfile::Load(Shipped("android-phone.json"));
  EXPECT_EQ(phone, DeviceProfile::DefaultAndroidPhone());
  EXPECT_EQ(phone.platform, "Android");
  EXPECT_EQ(phone.apiLevel, 33);
  EXPECT_EQ(phone.screenWidth, 1080);
  EXPECT_EQ(phone.screenHeight, 2340);
  EXPECT_EQ(phone.dpi, 409.0f);
  EXPECT_LE(phone.safeArea.y + phone.safeArea.height, phone.screenHeight);
}

TEST_F(DeviceProfileTest, ShippedIphoneLoads) {
  DeviceProfile phone = DeviceProfile::Load(Shipped("iphone.json"));
  EXPECT_EQ(phone.platform, "IPhonePlayer");
  EXPECT_FALSE(phone == DeviceProfile::DefaultAndroidPhone());
  EXPECT_GT(phone.screenWidth, 0);
}

TEST_F(DeviceProfileTest, BadFieldsAreRefusedNamingFileFieldAndFault) {
  std::ifstream in(Shipped("android-phone.json"));
  const json good = json::parse(in);
  struct Case {
    std::string field;  // path into the object, "a.b" for nested
    json value;         // null = remove the field
    std::string fault;
  };
  // 4294967296 is 2^32, which would become a harmless-looking 0 if it were cut to 32 bits before
  // the range check.
  const Case cases[] = {
      {"dpi", nullptr, "is missing"},
      {"model", nullptr, "is missing"},
      {"safeArea.height", nullptr, "is missing"},
      {"screenWidth", "1080", "must be a whole number from 1"},
      {"screenWidth", 1080.5, "must be a whole number from 1"},
      {"apiLevel", 4294967296LL, "must be a whole number from 0 to 2147483647"},
      {"apiLevel", -1, "must be a whole number from 0"},
      {"dpi", "409", "must be a number"},
      {"dpi", 0, "must be above 0"},
      {"name", 12, "must be a text"},
      {"safeArea", json::array({0, 0, 1, 1}), "must be an object"},
      {"safeArea.x", true, "must be a number"},
      {"platform", "Symbian", "must be one of"},
      {"batteryLevel", 1.5, "between 0 and 1"},
      {"screenHeight", 0, "must be a whole number from 1"},
      {"colour", "blue", "unknown field 'colour'"},  // a misspelt or stray key is not ignored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field + " -> " + c.value.dump());
    // A fresh copy for each row, so that edits do not pile up.
    json bad = good;
    json* parent = &bad;
    std::string leaf = c.field;
    if (auto dot = leaf.find('.'); dot != std::string::npos) {
      // "safeArea.height" splits into parent "safeArea" and leaf "height"; only the first dot
      // counts, so a path goes one level deep at most.
      parent = &bad[leaf.substr(0, dot)];
      leaf = leaf.substr(dot + 1);
    }
    if (c.value.is_null())
      parent->erase(leaf);
    else
      (*parent)[leaf] = c.value;
    std::string error = LoadError(bad.dump());
    EXPECT_NE(error.find((dir_ / "device.json").string()), std::string::npos) << error;
    // The quotes make this the full path: an error naming just 'height' would not pass for
    // 'safeArea.height'.
    EXPECT_NE(error.find("'" + c.field + "'"), std::string::npos) << error;
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  }
  EXPECT_EQ(LoadError(good.dump()), "");  // the unchanged file loads, so each fault above is its edit
  json wholeAsFloat = good;
  // A double is dumped with its decimal point, so the file really says 1080.0 and not 1080.
  wholeAsFloat["screenWidth"] = 1080.0;
  EXPECT_EQ(LoadError(wholeAsFloat.dump()), "") << "a whole number may be written 1080.0";
}

TEST_F(DeviceProfileTest, UnreadableFilesAreRefusedNamingTheFile) {
  struct Case {
    const char* text;
    const char* fault;
  };
  // These are raw texts because a json object could hold neither broken syntax nor the same key
  // twice.
  const Case cases[] = {{"{\"platform\": ", "not valid JSON"},
                        {"[1, 2]", "must be an object"},
                        {"{\"platform\": \"Android\", \"platform\": \"LinuxPlayer\"}", "the key 'platform' appears twice"}};
  for (const auto& c : cases) {
    std::string error = LoadError(c.text);
    EXPECT_NE(error.find("device.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  }
  try {
    DeviceProfile::Load(dir_ / "absent.json");
    ADD_FAILURE() << "a missing file loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("absent.json"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace engine

/*
 * Checks the text form of unsaved preference changes, first in memory through Encode and Decode,
 * then on disk through Write and Read. The text is a header with a format version, one line per
 * change and a closing "end", which exposes a file that was cut short. Decode and Read yield
 * nothing on a fault and put the reason in error; Write returns the reason, or an empty string on
 * success.
 */
#include "engine/services/PrefsSideFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "support/TempDir.h"

namespace engine {
namespace {

TEST(PrefsSideFile, EveryKindAndEveryByteRoundTrips) {
  PrefsChanges changes;
  changes.clearAll = true;
  // Values that a careless text form would lose. The byte string passes its length of 16 because
  // it holds a NUL, at which a plain C string would end.
  changes.keys = {
      {"money", PrefValue{std::numeric_limits<int>::min()}},
      {"volume", PrefValue{0.1f}},
      {"tiny", PrefValue{std::numeric_limits<float>::denorm_min()}},
      {"negative zero", PrefValue{-0.0f}},
      {"inf", PrefValue{-std::numeric_limits<float>::infinity()}},
      {"", PrefValue{std::string("empty key")}},
      {"empty text", PrefValue{std::string()}},
      {"bytes % \n\t", PrefValue{std::string("caf\xc3\xa9 nul\0 \xff end", 16)}},
      {"gone", std::nullopt},
  };
  const std::string text = PrefsSideFile::Encode(changes);
  EXPECT_EQ(text.find('\t'), std::string::npos);
  // Hexadecimal notation keeps each bit of the float, which a short decimal might not.
  EXPECT_NE(text.find("float volume 0x1.99999ap-4\n"), std::string::npos) << text;
  EXPECT_NE(text.find("text bytes%20%25%20%0A%09 caf%C3%A9%20nul%00%20%FF%20end\n"), std::string::npos) << text;
  std::string error;
  auto back = PrefsSideFile::Decode(text, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, changes);
  // -0.0f equals 0.0f, so the comparison above cannot notice a lost sign.
  EXPECT_TRUE(std::signbit(std::get<float>(*back->keys.at("negative zero"))));

  // Tested apart because NaN never equals itself and would fail the comparison of whole sets.
  PrefsChanges nan;
  nan.keys = {{"nan", PrefValue{std::numeric_limits<float>::quiet_NaN()}}};
  auto nanBack = PrefsSideFile::Decode(PrefsSideFile::Encode(nan), error);
  ASSERT_TRUE(nanBack) << error;
  EXPECT_TRUE(std::isnan(std::get<float>(*nanBack->keys.at("nan"))));
}

TEST(PrefsSideFile, AFaultyFileIsRefusedWholeNamingTheLine) {
  const std::string head = "tobin-prefs-unsaved 1\n";
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "line 1: empty file"},
      {"tobin-prefs 1\nend\n", "line 1: not a preferences side file"},
      {"tobin-prefs-unsaved 2\nend\n", "line 1: format 2 is newer than this build reads (1)"},
      {"tobin-prefs-unsaved 0\nend\n", "line 1: bad format version"},
      {head + "int money 5\n", "no 'end' line"},
      {head + "int money 5\nend", "the last line has no line end"},
      {head + "end\nint money 5\n", "line 3: data after 'end'"},
      {head + "int money 5\nint money 6\nend\n", "line 3: key 'money' appears twice"},
      {head + "int money 5\nclear\nend\n", "line 3: expected"},
      {head + "bool on 1\nend\n", "line 2: expected"},
      {head + "int money  5\nend\n", "line 2: expected"},
      {head + "delete\nend\n", "line 2: expected"},
      {head + "int money 9223372036854775808\nend\n", "line 2: not a whole number"},
      {head + "int money +5\nend\n", "line 2: not a whole number"},
      {head + "float volume 1.5\nend\n", "line 2: not a float"},
      {head + "float volume 0x\nend\n", "line 2: not a float"},
      {head + "text name caf\xc3\xa9\nend\n", "line 2: bad text"},
      {head + "text name a%4\nend\n", "line 2: bad text"},
      {head + "text na%ZZme x\nend\n", "line 2: bad key"},
      {head + "text name a\tb\nend\n", "line 2: bad text"},
      {head + "end\r\n", "line 2: expected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(PrefsSideFile::Decode(c.text, error));
    // Looks for a part of the message, so the wording around it may differ.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(PrefsSideFile, WriteReplacesTheFileWholeAndLeavesNoTemporary) {
  testing_support::TempDir dir;
  const auto file = PrefsSideFile::PathFor(dir.path() / "prefs.sqlite");
  EXPECT_EQ(file.filename(), "prefs.sqlite.unsaved");
  // A stale temporary file must neither block the next write nor survive it.
  std::ofstream(file.string() + ".tmp") << "left by a killed run";
  PrefsChanges first;
  first.keys = {{"money", PrefValue{1}}};
  ASSERT_EQ(PrefsSideFile::Write(file, first), "");
  PrefsChanges second;
  // A different key from the first write, so equality below shows that the file was replaced and
  // not merged.
  second.keys = {{"level", PrefValue{2}}};
  ASSERT_EQ(PrefsSideFile::Write(file, second), "");
  std::string error;
  auto read = PrefsSideFile::Read(file, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(*read, second);
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
  // A folder where the file belongs: the fault is told, nothing thrown.
  EXPECT_NE(PrefsSideFile::Write(dir.path(), first), "");
  EXPECT_FALSE(PrefsSideFile::Read(dir.path(), error));
}

}  // namespace
}  // namespace engine

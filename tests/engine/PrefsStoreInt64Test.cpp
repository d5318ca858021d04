// The store's integers are 64-bit: wide values round-trip through the file, 32-bit readers get the
// nearest value they can hold, never a cut-off number, and rows written by 32-bit sets read the same through either API.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/base/Log.h"
#include "engine/services/PrefsStore.h"
#include "support/TempDir.h"

namespace engine {
namespace {

class PrefsStoreInt64Test : public ::testing::Test {
 protected:
  void SetUp() override { log_.SetStderrEnabled(false); }

  testing_support::TempDir tmp_;
  std::filesystem::path file_ = tmp_.path() / "prefs.db";
  Log log_;
};

TEST_F(PrefsStoreInt64Test, WideValuesRoundTripAndNarrowReadsGiveTheNearestValue) {
  using Limits32 = std::numeric_limits<std::int32_t>;
  using Limits64 = std::numeric_limits<std::int64_t>;
  struct Case {
    const char* key;
    std::int64_t value;
    bool fits32;
  } const cases[] = {
      {"zero", 0, true},
      {"minusOne", -1, true},
      {"max32", Limits32::max(), true},
      {"min32", Limits32::min(), true},
      {"past2038", std::int64_t{Limits32::max()} + 1, false},
      {"year2040", 2208988800, false},
      {"below32", std::int64_t{Limits32::min()} - 1, false},
      {"max64", Limits64::max(), false},
      {"min64", Limits64::min(), false},
  };
  {
    PrefsStore prefs(file_, &log_);
    for (const auto& c : cases) prefs.SetInt64(c.key, c.value);
  }
  PrefsStore reopened(file_, &log_);
  ASSERT_TRUE(reopened.IsPersistent());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(reopened.GetInt64(c.key, 7), c.value);
    // A 32-bit read of a wider value gets the nearest it can hold (and an error line).
    EXPECT_EQ(reopened.GetInt(c.key, -7), static_cast<int>(std::clamp<std::int64_t>(c.value, Limits32::min(), Limits32::max())));
    EXPECT_EQ(c.fits32, reopened.GetInt(c.key, -7) == c.value);
    EXPECT_EQ(reopened.GetFloat(c.key, -1.5f), -1.5f) << "an integer is not a float";
  }
  EXPECT_EQ(reopened.GetInt64("absent", -1), -1);
}

TEST_F(PrefsStoreInt64Test, RowsOfThe32BitSetReadTheSameThroughBothApis) {
  {
    PrefsStore prefs(file_, &log_);
    prefs.SetInt("written", 1798761600);
  }
  // A row exactly as the 32-bit writer put it in files of earlier versions: kind 0, a 32-bit bind.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO prefs(key, kind, value) VALUES('old', 0, ?1)", -1, &st, nullptr), SQLITE_OK);
  sqlite3_bind_int(st, 1, -1234567);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_finalize(st);
  sqlite3_close(db);

  PrefsStore reopened(file_, &log_);
  EXPECT_EQ(reopened.GetInt("written"), 1798761600);
  EXPECT_EQ(reopened.GetInt64("written"), 1798761600);
  EXPECT_EQ(reopened.GetInt("old"), -1234567);
  EXPECT_EQ(reopened.GetInt64("old"), -1234567);
  // A text that looks like a number is still not an integer.
  reopened.SetString("old", "5");
  EXPECT_EQ(reopened.GetInt64("old", -1), -1);
}

TEST_F(PrefsStoreInt64Test, TheWriteHookSeesTheWholeValue) {
  PrefsStore prefs(file_, &log_);
  PrefValue seen;
  prefs.SetWriteHook([&](const std::string&, const PrefValue& value) { seen = value; });
  prefs.SetInt64("lastEnergyEarned", 2208988800);
  EXPECT_EQ(seen, PrefValue{std::int64_t{2208988800}});
  prefs.SetInt("money", 40);
  EXPECT_EQ(seen, PrefValue{std::int64_t{40}});
}

}  // namespace
}  // namespace engine

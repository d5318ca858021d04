// The native analytics bridge's file: every event a line, and the file bounded as the log is.
#include "platform/AnalyticsBridge.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> LinesOf(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Event(int i) { return R"({"type":"e","n":)" + std::to_string(i) + R"(,"pad":")" + std::string(80, 'x') + "\"}"; }

TEST(AnalyticsBridge, TheFileRotatesAtItsLimitKeepingOneOlderFileAndEveryLineWhole) {
  testing_support::TempDir data;
  const fs::path file = data.path() / "bridge.jsonl";
  const fs::path older = data.path() / "bridge.jsonl.1";
  constexpr std::uintmax_t kLimit = 1000;
  {
    platform::AnalyticsBridge bridge(data.path(), kLimit);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(bridge.AddEvent(Event(i)), "");
  }
  EXPECT_LE(fs::file_size(file), kLimit);
  EXPECT_LE(fs::file_size(older), kLimit);
  const auto newer = LinesOf(file), old = LinesOf(older);
  ASSERT_FALSE(newer.empty());
  ASSERT_FALSE(old.empty());
  EXPECT_EQ(newer.back(), Event(39));
  EXPECT_EQ(old.back(), Event(39 - static_cast<int>(newer.size()))) << "the older file ends where the new one begins";
  for (const auto& line : old) EXPECT_EQ(line.front(), '{');
  EXPECT_EQ(fs::file_size(older) / (Event(0).size() + 1), old.size()) << "whole lines only";

  // A file already near its limit from an earlier run turns over at the next line.
  {
    platform::AnalyticsBridge bridge(data.path(), fs::file_size(file) + 10);
    ASSERT_EQ(bridge.AddEvent(Event(100)), "");
  }
  EXPECT_EQ(LinesOf(file), std::vector<std::string>{Event(100)});
  EXPECT_EQ(LinesOf(older), newer);

  // A line longer than the limit still goes whole, alone in its file.
  const std::string huge = R"({"type":"big","pad":")" + std::string(3000, 'y') + "\"}";
  {
    platform::AnalyticsBridge bridge(data.path(), kLimit);
    ASSERT_EQ(bridge.AddEvent(huge), "");
    ASSERT_EQ(bridge.AddEvent(Event(101)), "");
  }
  EXPECT_EQ(LinesOf(older), std::vector<std::string>{huge});
  EXPECT_EQ(LinesOf(file), std::vector<std::string>{Event(101)});
}

}  // namespace

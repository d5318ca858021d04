/*
 * Exercises the outputs of Log, which are stderr, a file and in-process sinks, together with
 * rotation of the file by size. Each test that writes makes its own Log and reads the result back
 * from a temporary folder, through a sink or through LogCapture. The file carries a severity
 * prefix, stderr gets the bare text, and sinks receive the severity as a separate argument. Files
 * are read while the Log is still open, so a line must have reached the file by the time Write
 * returns.
 */
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

class LogTest : public ::testing::Test {
 protected:

  // Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an
  // empty string.
  static std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Runs `write` with fd 2 pointed at a file and returns what reached it.
  std::string CaptureStderr(const std::function<void()>& write) {
    fs::path file = dir_ / "stderr.txt";
    // Text buffered earlier must go to the real stderr before the descriptor is switched, or it
    // would land in the capture.
    std::fflush(stderr);
    int saved = dup(2);
    FILE* sink = std::fopen(file.c_str(), "wb");
    // Redirects the descriptor itself, so output is caught whether it goes through stdio or
    // straight to fd 2.
    dup2(fileno(sink), 2);
    write();
    // Pushes out what was written while fd 2 still points at the file; after the next line it
    // would go to the real stderr.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(sink);
    return ReadFile(file);
  }

  // Must stay above dir_, whose initialiser reads it: members are initialised in declaration
  // order.
  testing_support::TempDir tmp_;
  fs::path dir_ = tmp_.path();
};

TEST_F(LogTest, SeverityNamesAndFiltering) {
  struct Case {
    Severity severity;
    const char* name;
  };
  const Case names[] = {{Severity::Debug, "DEBUG"},
                        {Severity::Info, "INFO"},
                        {Severity::Warning, "WARNING"},
                        {Severity::Error, "ERROR"},
                        {Severity::Fatal, "FATAL"}};
  for (const auto& c : names) EXPECT_STREQ(SeverityName(c.severity), c.name);

  struct Filter {
    Severity message, minimum;
    bool passes;
  };
  // The pairs sit on the boundary: a message equal to the minimum passes, and one step below it is
  // dropped.
  const Filter filters[] = {{Severity::Debug, Severity::Debug, true},    {Severity::Debug, Severity::Info, false},
                            {Severity::Warning, Severity::Warning, true}, {Severity::Warning, Severity::Error, false},
                            {Severity::Fatal, Severity::Debug, true},     {Severity::Error, Severity::Fatal, false}};
  for (const auto& f : filters)
    EXPECT_EQ(Log::Passes(f.message, f.minimum), f.passes)
        << SeverityName(f.message) << " under minimum " << SeverityName(f.minimum);
}

TEST_F(LogTest, FileLinesArePrefixedAndStderrLinesArePlain) {
  // Neither folder exists yet, so OpenFile has to create both.
  fs::path file = dir_ / "nested" / "logs" / "player.log";
  Log log;
  log.OpenFile(file);
  ASSERT_TRUE(log.HasFile());
  std::string err = CaptureStderr([&] {
    log.Write(Severity::Info, "Level 3 started");
    // A message with a line break in it counts as one write and gets one prefix, in front of its
    // first line.
    log.Write(Severity::Warning, "two\nlines");
    // An empty message still produces a line: a bare line end on stderr, and the prefix alone in
    // the file.
    log.Write(Severity::Fatal, "");
  });
  EXPECT_EQ(err, "Level 3 started\ntwo\nlines\n\n");
  EXPECT_EQ(ReadFile(file), "[INFO] Level 3 started\n[WARNING] two\nlines\n[FATAL] \n");

  log.SetStderrEnabled(false);
  EXPECT_EQ(CaptureStderr([&] { log.Write(Severity::Error, "quiet"); }), "");
  EXPECT_NE(ReadFile(file).find("[ERROR] quiet\n"), std::string::npos);
}

TEST_F(LogTest, OpenFileAppendsToAnExistingLog) {
  fs::path file = dir_ / "player.log";
  {
    Log first;
    first.SetStderrEnabled(false);
    first.OpenFile(file);
    first.Write(Severity::Info, "first run");
  }
  Log second;
  second.SetStderrEnabled(false);
  second.OpenFile(file);
  second.Write(Severity::Debug, "second run");
  EXPECT_EQ(ReadFile(file), "[INFO] first run\n[DEBUG] second run\n");
}

TEST_F(LogTest, UnopenableFileIsReportedAndOtherOutputsKeepWorking) {
  std::ofstream(dir_ / "plain-file") << "x";
  Log log;
  log.SetStderrEnabled(false);
  // Joined before OpenFile so that it receives the error which OpenFile reports.
  LogCapture capture(log);
  log.OpenFile(dir_ / "plain-file" / "player.log");  // a file stands where a folder should be
  EXPECT_FALSE(log.HasFile());
  EXPECT_EQ(capture.Count(Severity::Error), 1u);
  EXPECT_TRUE(capture.Contains("plain-file"));
  log.Write(Severity::Info, "still logging");
  EXPECT_TRUE(capture.Contains("still logging"));
}

TEST_F(LogTest, SinksReceiveLinesInJoinOrderUntilRemoved) {
  Log log;
  log.SetStderrEnabled(false);
  std::vector<std::string> seen;
  int a = log.AddSink([&](Severity s, std::string_view text) { seen.push_back("a:" + std::string(SeverityName(s)) + ":" + std::string(text)); });
  int b = log.AddSink([&](Severity, std::string_view text) { seen.push_back("b:" + std::string(text)); });
  EXPECT_NE(a, b);
  log.Write(Severity::Warning, "one");
  // From here only b is left, so "two" arrives once and "three" reaches nobody.
  log.RemoveSink(a);
  log.Write(Severity::Info, "two");
  log.RemoveSink(b);
  log.Write(Severity::Info, "three");
  EXPECT_EQ(seen, (std::vector<std::string>{"a:WARNING:one", "b:one", "b:two"}));
}

TEST_F(LogTest, SinkMayRemoveItselfWhileALineIsDelivered) {
  Log log;
  log.SetStderrEnabled(false);
  int calls = 0;
  int id = 0;
  // The lambda reads id by reference. It is assigned once AddSink returns, which is before the
  // first Write can call the sink.
  id = log.AddSink([&](Severity, std::string_view) {
    ++calls;
    log.RemoveSink(id);
  });
  int later = 0;
  log.AddSink([&](Severity, std::string_view) { ++later; });
  // The removal during "x" must not make the delivery skip the sink behind it: "x" reaches both
  // and "y" only the later one.
  log.Write(Severity::Info, "x");
  log.Write(Severity::Info, "y");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(later, 2);

  // A sink that ends a capture joined after it: the capture is not called with the line being delivered.
  std::unique_ptr<LogCapture> capture;
  log.AddSink([&](Severity, std::string_view) { capture.reset(); });
  capture = std::make_unique<LogCapture>(log);
  log.Write(Severity::Info, "z");  // ASan would catch a write into the freed capture
  EXPECT_EQ(capture, nullptr);
}

TEST_F(LogTest, CaptureRecordsOnlyWhileAlive) {
  Log log;
  log.SetStderrEnabled(false);
  log.Write(Severity::Error, "before");
  std::vector<std::pair<Severity, std::string>> recorded;
  {
    LogCapture capture(log);
    log.Write(Severity::Error, "download failed: 404");
    log.Write(Severity::Info, "retrying");
    log.Write(Severity::Error, "download failed: timeout");
    EXPECT_TRUE(capture.Contains("failed: 4"));
    EXPECT_FALSE(capture.Contains("before"));
    EXPECT_EQ(capture.Count(Severity::Error), 2u);
    EXPECT_EQ(capture.Count(Severity::Info), 1u);
    EXPECT_EQ(capture.Count(Severity::Debug), 0u);
    // Copied out because the capture and its lines end with this block.
    recorded = capture.Lines();
  }
  const std::vector<std::pair<Severity, std::string>> expected = {{Severity::Error, "download failed: 404"},
                                                                  {Severity::Info, "retrying"},
                                                                  {Severity::Error, "download failed: timeout"}};
  EXPECT_EQ(recorded, expected);
  log.Write(Severity::Info, "after");  // the capture left; writing must not touch it
}

// A numbered line of about a hundred bytes, so where each one landed can be told.
std::string Numbered(int n) {
  // Padding to 90 characters gives every line the same length whatever its number. With "[INFO] "
  // and the line end it takes 98 bytes in the file.
  std::string text = "line " + std::to_string(n) + " ";
  return text + std::string(90 - text.size(), 'x');
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(LogTest, FileRotatesAtOneMebibyteKeepingOneOlderFile) {
  fs::path file = dir_ / "tobin.log";
  fs::path older = dir_ / "tobin.log.1";
  Log log;
  log.SetStderrEnabled(false);
  log.OpenFile(file);
  const int count = 30000;  // about 2.9 MiB: two rotations
  for (int n = 0; n < count; ++n) log.Write(Severity::Info, Numbered(n));

  ASSERT_TRUE(fs::exists(older));
  EXPECT_LE(fs::file_size(file), Log::kDefaultMaxFileBytes);
  EXPECT_LE(fs::file_size(older), Log::kDefaultMaxFileBytes);
  // A full file falls short of the limit by less than one line, so 200 bytes is ample slack.
  EXPECT_GT(fs::file_size(older), Log::kDefaultMaxFileBytes - 200) << "a file is begun anew only when full";
  EXPECT_FALSE(fs::exists(dir_ / "tobin.log.2"));
  auto current = LinesOf(ReadFile(file));
  auto previous = LinesOf(ReadFile(older));
  ASSERT_FALSE(current.empty());
  ASSERT_FALSE(previous.empty());
  EXPECT_EQ(current.back(), "[INFO] " + Numbered(count - 1));
  // No line is lost or split across the two files; the oldest ones went with the first rotation.
  int first = std::stoi(current.front().substr(std::string("[INFO] line ").size()));
  EXPECT_EQ(previous.back(), "[INFO] " + Numbered(first - 1));
  // 12 is the length of "[INFO] line ", and stoi stops at the space after the number. The lines in
  // both files must add up to 30,000 - 10,699 = 19,301, so a gap or a split line would show.
  EXPECT_EQ(current.size() + previous.size(), static_cast<std::size_t>(count - std::stoi(previous.front().substr(12))));
  // A first number above 0 proves that the second rotation replaced the older file.
  EXPECT_GT(std::stoi(previous.front().substr(12)), 0);
}

TEST_F(LogTest, AFullFileIsRotatedWhenOpenedAndALongLineIsCutToFit) {
  fs::path file = dir_ / "player.log";
  std::ofstream(file, std::ios::binary) << std::string(300, 'o') << "\n";
  Log log;
  log.SetStderrEnabled(false);
  // The existing 301 bytes exceed the limit of 256, so the file is moved aside on opening, before
  // anything is written.
  log.OpenFile(file, 256);
  EXPECT_EQ(fs::file_size(dir_ / "player.log.1"), 301u);
  EXPECT_EQ(fs::file_size(file), 0u);

  // Cut so that the whole line fits: 10 bytes of prefix, 245 of text and the line end make 256.
  log.Write(Severity::Warning, std::string(1000, 'w'));
  std::string text = ReadFile(file);
  EXPECT_EQ(text.size(), 256u);
  EXPECT_EQ(text.substr(0, 10), "[WARNING] ");
  EXPECT_EQ(text.back(), '\n');
  // The file is exactly full, so even these 12 bytes force a rotation.
  log.Write(Severity::Info, "next");
  EXPECT_EQ(ReadFile(file), "[INFO] next\n");
  EXPECT_EQ(ReadFile(dir_ / "player.log.1").size(), 256u) << "the older file is replaced";
}

TEST_F(LogTest, ARotationThatCannotMoveTheFileEmptiesItAndSaysSoOnce) {
  fs::path file = dir_ / "player.log";
  // A folder with something in it cannot be replaced by renaming a file onto it, so each rotation
  // fails at the move.
  fs::create_directories(dir_ / "player.log.1" / "in-the-way");
  Log log;
  log.SetStderrEnabled(false);
  LogCapture capture(log);
  log.OpenFile(file, 256);
  for (int n = 0; n < 50; ++n) {
    log.Write(Severity::Info, Numbered(n));
    ASSERT_LE(fs::file_size(file), 256u);
  }
  EXPECT_EQ(ReadFile(file).substr(0, 16), "[INFO] line 48 x") << "the file was emptied and the newest lines kept";
  std::size_t reports = 0;
  for (auto& [severity, text] : capture.Lines())
    if (severity == Severity::Error && text.find("cannot move") != std::string::npos) ++reports;
  // Many rotations fail in this loop, but only the first failure is reported.
  EXPECT_EQ(reports, 1u);
  EXPECT_TRUE(log.HasFile());
}

}  // namespace
}  // namespace engine

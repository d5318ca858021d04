/*
 * Turns one line of script text into a checked Command or an error text, and words the failures
 * met later when a command runs. Read trims the line, takes its first word, finds it in kWords and
 * passes the remaining text to ReadArguments, which fills the fields that verb uses. The helpers
 * answer with a string: empty for success, otherwise the message, and Read then returns that
 * message without the partly filled command. Nothing is kept between lines, so each is judged
 * alone.
 */
#include "app/DriverScript.h"

#include <algorithm>
#include <sstream>

#include "app/OptionParser.h"

namespace app::script {

namespace {

struct Word {
  std::string_view word;
  Verb verb;
};
// Searched both ways: Read goes from word to verb, WordOf from verb to word. A verb without a row
// here can't be read from a script, and Failed would start its message with an empty word.
constexpr Word kWords[] = {
    {"tap", Verb::Tap},       {"wait", Verb::Wait},     {"frames", Verb::Frames}, {"clock", Verb::Clock},
    {"restart", Verb::Restart}, {"ad", Verb::Ad},       {"net", Verb::Net},       {"dump", Verb::Dump},
    {"raise", Verb::Raise},   {"echo", Verb::Echo},     {"names", Verb::Names},   {"channels", Verb::Channels},
    {"drawlist", Verb::DrawList}, {"screenshot", Verb::Screenshot},
};

std::string WordOf(Verb verb) {
  for (const Word& w : kWords)
    if (w.verb == verb) return std::string(w.word);
  return "";
}

// Whole numbers are tried first, so 3 becomes a JSON integer and only a text such as 3.5 becomes a
// floating-point value.
std::optional<nlohmann::json> Number(const std::string& t) {
  if (auto i = OptionParser::ParseWhole<long long>(t)) return nlohmann::json(*i);
  if (auto d = OptionParser::ParseReal(t)) return nlohmann::json(*d);
  return std::nullopt;
}

// A channel and its arguments: numbers, true/false, or texts (a text with spaces in double quotes).
std::string ReadRaise(const std::string& rest, Command& c) {
  std::istringstream in(rest);
  in >> c.text;
  if (c.text.empty()) return "raise: which channel?";
  c.args = nlohmann::json::array();
  in >> std::ws;
  while (in.peek() != EOF) {
    std::string token;
    // Quotes also fix the type: the arguments `3 "3" true "true"` become a number, a text, a
    // boolean and a text.
    if (in.peek() == '"') {
      in.get();
      std::getline(in, token, '"');
      c.args.push_back(token);
    } else {
      in >> token;
      if (token == "true" || token == "false")
        c.args.push_back(token == "true");
      else if (auto n = Number(token))
        c.args.push_back(*n);
      else
        c.args.push_back(token);
    }
    in >> std::ws;
  }
  return "";
}

// The argument text of a command whose word is `word`, read into `c`; "" or the fault.
std::string ReadArguments(const std::string& word, const std::string& rest, double step, Command& c) {
  c.text = rest;
  switch (c.verb) {
    case Verb::Tap:
      return rest.empty() ? "tap: which object?" : "";
    case Verb::Wait: {
      auto seconds = OptionParser::ParseReal(rest);
      if (!seconds || *seconds < 0 || *seconds > kMaxWaitSeconds)
        return "wait: expected seconds from 0 to 1000000, got " + OptionParser::Quote(rest);
      // The frame limit can be the tighter one: at a step of 1/30 s, 400000 s passes the check
      // above but needs 12 million frames, so it is refused.
      if (*seconds / step > static_cast<double>(kMaxFrames))
        return "wait: " + OptionParser::Format(*seconds) + " s at a step of " + OptionParser::Format(step) +
               " s is more than 10000000 frames";
      c.seconds = *seconds;
      return "";
    }
    case Verb::Frames: {
      auto n = OptionParser::ParseWhole<long>(rest);
      if (!n || *n < 0 || *n > kMaxFrames) return "frames: expected a whole number from 0 to 10000000, got " + OptionParser::Quote(rest);
      c.frames = *n;
      return "";
    }
    case Verb::Clock: {
      auto seconds = OptionParser::ParseReal(rest);
      // Negative seconds pass here, unlike for wait; ClockFault judges the range.
      if (!seconds) return "clock: expected a number of seconds, got " + OptionParser::Quote(rest);
      c.seconds = *seconds;
      return "";
    }
    case Verb::Ad: {
      std::optional<platform::AdShowPolicy> policy = platform::AdShowPolicy::Parse(rest);
      if (!policy) return std::string("ad: expected ") + platform::AdShowPolicy::kAccepted + ", got " + OptionParser::Quote(rest);
      c.policy = *policy;
      return "";
    }
    case Verb::Net:
      if (rest != "on" && rest != "off") return "net: on or off";
      c.on = rest == "on";
      return "";
    case Verb::Raise:
      return ReadRaise(rest, c);
    case Verb::Restart:
    case Verb::Names:
    case Verb::Channels:
    case Verb::DrawList:
      return rest.empty() ? "" : word + ": takes no argument, got " + OptionParser::Quote(rest);
    case Verb::Screenshot: {
      std::istringstream words(rest);
      std::string file, name, extra;
      words >> file >> name >> extra;
      // `extra` is read only to notice a third word, so a file name with a space in it can't be
      // given.
      if (file.empty() || !extra.empty()) return "screenshot: expected FILE and optionally the NAME of an object that must show";
      c.text = file;
      if (!name.empty()) c.mustShow = name;
      return "";
    }
    case Verb::Dump:
    case Verb::Echo:
      return "";
  }
  return "";
}

}  // namespace

Line Read(std::string_view raw, double step, std::initializer_list<Verb> verbs) {
  std::string line(raw);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  const std::size_t start = line.find_first_not_of(' ');
  // A # counts only as the first character after leading spaces; `echo a # b` keeps all of `a # b`
  // as its text.
  if (start == std::string::npos || line[start] == '#') return {};
  std::istringstream in(line.substr(start));
  std::string word, rest;
  in >> word;
  std::getline(in >> std::ws, rest);
  const Word* known = std::find_if(std::begin(kWords), std::end(kWords), [&](const Word& w) { return w.word == word; });
  // The end check must come first, since `known` can't be dereferenced when no row matched.
  if (known == std::end(kWords) || std::find(verbs.begin(), verbs.end(), known->verb) == verbs.end())
    return {std::nullopt, "unknown command: " + Clipped(word)};
  Command c;
  c.verb = known->verb;
  if (std::string error = ReadArguments(word, rest, step, c); !error.empty()) return {std::nullopt, error};
  return {std::move(c), ""};
}

std::string ClockFault(std::chrono::system_clock::time_point now, double seconds) {
  const double to = std::chrono::duration<double>(now.time_since_epoch()).count() + seconds;
  // The start is included and the end is not. A NaN fails both comparisons and is refused too.
  if (to >= 0 && to < kClockEndSeconds) return "";
  return "the real clock stays from 1970-01-01 to 2200-01-01 UTC; " + OptionParser::Format(seconds) + " s from now is outside";
}

std::string Clipped(const std::string& text) {
  constexpr std::size_t kShown = 300;
  // A text of 1000 bytes comes out as its first 300 followed by "... (1000 bytes)"; one of exactly
  // 300 is left whole.
  if (text.size() <= kShown) return text;
  return text.substr(0, kShown) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string Failed(const Command& command, const std::string& why) {
  const std::string word = WordOf(command.verb);
  // For a screenshot, `text` holds just the file, so a message about the `mustShow` object has to
  // name it in `why`.
  switch (command.verb) {
    case Verb::Tap:
    case Verb::Screenshot:
      return word + " " + Clipped(command.text) + ": " + Clipped(why);
    default:
      return word + ": " + Clipped(why);
  }
}

}  // namespace app::script

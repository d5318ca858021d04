/*
 * Turns command-line words into values stored in variables the caller owns. Each option is
 * registered with a reader, which either stores the value and returns nothing or returns a phrase
 * saying what it expected. Parse walks the words once, finds the option, settles its value and
 * runs the reader. It returns nothing when the program may go on, otherwise an exit status: 0
 * after printing help, 2 after a refusal. Values are stored along the way, so a refusal leaves
 * earlier ones set.
 */
#include "app/OptionParser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <set>
#include <sstream>

namespace app {

namespace {

bool IsHelp(std::string_view word) { return word == "--help" || word == "-h"; }

// A word that can only be an option, so it is never taken as the value of the one before it.
// Single-dash words stay values: "-" (standard input) and negative numbers.
bool LooksLikeOption(std::string_view word) { return word.starts_with("--") || IsHelp(word); }

}  // namespace

OptionParser::OptionParser(std::string command, std::string summary)
    : command_(std::move(command)), summary_(std::move(summary)) {}

OptionParser& OptionParser::Add(std::string name, std::string value, std::string help, Reader read) {
  options_.push_back({std::move(name), std::move(value), std::move(help), std::move(read)});
  return *this;
}

// The pointer leads into options_, so a later Add may invalidate it. Names must match in full.
const OptionParser::Option* OptionParser::Find(std::string_view name) const {
  auto found = std::find_if(options_.begin(), options_.end(), [name](const Option& o) { return o.name == name; });
  return found == options_.end() ? nullptr : &*found;
}

int OptionParser::Fail(std::ostream& err, const std::string& what, bool pointToHelp) const {
  err << command_ << ": " << what;
  if (pointToHelp) err << " ('" << command_ << " --help' lists the options)";
  err << "\n";
  return 2;
}

std::optional<int> OptionParser::Parse(const std::vector<std::string>& args, std::ostream& out,
                                       std::ostream& err) const {
  // The views point at names held in options_, which a const Parse leaves in place.
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view word = args[i];
    // Help counts only when reached: after an unknown option, Parse has already returned 2.
    if (IsHelp(word)) {
      out << Help();
      return 0;
    }
    if (word.size() < 2 || word[0] != '-') return Fail(err, "unexpected argument " + Quote(word), true);
    std::size_t equals = word.find('=');
    // Only the first '=' splits: "--step=0.5" gives "--step" and "0.5", and later ones stay in the
    // value. Without one, equals is npos and the name is the whole word.
    std::string_view name = word.substr(0, equals);
    const Option* option = Find(name);
    if (!option) return Fail(err, "unknown option " + Quote(name), true);
    std::string value;
    if (option->value.empty()) {
      if (equals != std::string_view::npos) return Fail(err, option->name + " takes no value", false);
    } else if (equals != std::string_view::npos) {
      value = std::string(word.substr(equals + 1));
    } else if (i + 1 < args.size() && !LooksLikeOption(args[i + 1])) {
      value = args[++i];
    } else {
      return Fail(err, option->name + " needs a value (" + option->value + ")", false);
    }
    // Tested before the reader runs, so a repeated option cannot overwrite the first value.
    if (!seen.insert(option->name).second) return Fail(err, option->name + " is given twice", false);
    if (auto accepts = option->read(value))
      return Fail(err, option->name + ": expected " + *accepts + ", got " + Quote(value), false);
  }
  return std::nullopt;
}

OptionParser& OptionParser::Note(std::string text) {
  note_ = std::move(text);
  return *this;
}

std::string OptionParser::Help() const {
  std::ostringstream help;
  help << "usage: " << command_ << (options_.empty() ? "" : " [options]") << "\n" << summary_ << "\n";
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Option& o : options_) rows.emplace_back(o.value.empty() ? o.name : o.name + " " + o.value, o.help);
  rows.emplace_back("-h, --help", "print this list and exit");
  std::size_t width = 0;
  for (auto& [left, right] : rows) width = std::max(width, left.size());
  help << "options:\n";
  // Pads to the widest left column plus three: beside a 14-character row, the 10-character "-h,
  // --help" gets 7 spaces.
  for (auto& [left, right] : rows) help << "  " << left << std::string(width - left.size() + 3, ' ') << right << "\n";
  if (!note_.empty()) help << note_ << (note_.back() == '\n' ? "" : "\n");
  return help.str();
}

OptionParser::Reader OptionParser::Real(double& target, double min, double max, std::string what) {
  // The target is held by reference and must outlive the reader; the rest is copied. Both bounds
  // are accepted.
  return [&target, min, max, what](const std::string& v) -> std::optional<std::string> {
    auto n = ParseReal(v);
    if (!n || *n < min || *n > max)
      return "a number" + (what.empty() ? "" : " of " + what) + " from " + Format(min) + " to " + Format(max);
    target = *n;
    return std::nullopt;
  };
}

std::optional<double> OptionParser::ParseReal(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  // from_chars takes "inf" and "nan" in general format; digits must come first here.
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '.'))
    return std::nullopt;
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  // Trailing text such as "1.5x" stops ptr short of end, and "-inf", which passes the
  // first-character test, fails isfinite.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string OptionParser::Format(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

std::string OptionParser::Quote(std::string_view value) {
  constexpr std::size_t kShown = 40;  // a 100,000-digit "number" is not echoed whole
  std::string shown;
  // Without the cast, bytes above 0x7f would be negative where char is signed, and print as '?'.
  for (char c : value.substr(0, kShown)) shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  if (value.size() > kShown) shown += "...";
  return "'" + shown + "'";
}

}  // namespace app

#pragma once
// The command line of one `tobin` command. Every word is a known option with its value
// (`--name VALUE` or `--name=VALUE`), each option at most once; `--help` or `-h` asks for the list
// of options. A value is read whole by its option's reader and range-checked, so "3x", "1.5" for a
// whole number, "nan" or an empty path never slip through. A wrong command line gives one line on
// the error stream naming the option and what it accepts, and exit status 2.
//
// The readers keep references to their targets: build the parser next to the options it fills and
// parse at once.
#include <charconv>
#include <concepts>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/HttpAddress.h"

namespace app {

class OptionParser {
 public:
  // Stores the value and returns nothing, or returns what the option accepts ("a whole number
  // from 1 to 10") for the error line.
  using Reader = std::function<std::optional<std::string>(const std::string& value)>;

  // `command` as it is typed ("tobin headless"); `summary` says in one line what it does.
  OptionParser(std::string command, std::string summary);

  // `value` names the value in the help ("DIR"); `help` is one line. An empty `value` makes a flag,
  // which takes no value (`--name` alone; `--name=VALUE` is refused) and whose reader gets "".
  OptionParser& Add(std::string name, std::string value, std::string help, Reader read);
  // A paragraph the help prints after the options (what the options cannot say in a line each).
  OptionParser& Note(std::string text);

  // Nothing when the command may run. Otherwise the exit status: 0 after the help was printed on
  // `out`, 2 after one error line on `err`.
  std::optional<int> Parse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) const;

  const std::string& Command() const { return command_; }
  const std::string& Summary() const { return summary_; }
  std::string Help() const;

  // ---- Readers for the kinds of values the commands take ----

  // A file or folder: any non-empty text. Target: a path or an optional path.
  template <class Target>
  static Reader Path(Target& target) {
    return [&target](const std::string& v) -> std::optional<std::string> {
      if (v.empty()) return "a non-empty path";
      target = std::filesystem::path(v);
      return std::nullopt;
    };
  }
  // A flag: sets the target to true.
  static Reader Flag(bool& target) {
    return [&target](const std::string&) -> std::optional<std::string> {
      target = true;
      return std::nullopt;
    };
  }
  // An http:// or https:// base address. Target: a text or an optional text.
  template <class Target>
  static Reader Address(Target& target) {
    return [&target](const std::string& v) -> std::optional<std::string> {
      if (!engine::IsHttpAddress(v)) return engine::kHttpAddressForm;
      target = v;
      return std::nullopt;
    };
  }
  template <std::integral T>
  static Reader Whole(T& target, T min, T max) {
    return [&target, min, max](const std::string& v) -> std::optional<std::string> {
      auto n = ParseWhole<T>(v);
      if (!n || *n < min || *n > max) return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
      target = *n;
      return std::nullopt;
    };
  }
  // `what` names the quantity in the error line ("seconds").
  static Reader Real(double& target, double min, double max, std::string what = "");

  // ---- Whole-text numbers, shared with the driver's script ----

  // Decimal digits with an optional leading '-', nothing else, within T's range.
  template <std::integral T>
  static std::optional<T> ParseWhole(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
  }
  // A finite decimal number ("0.5", "-2", "1e-3"); no "nan", "inf", hex or trailing text.
  static std::optional<double> ParseReal(std::string_view text);
  // A number as the error lines print it ("0.001", "1e+06").
  static std::string Format(double value);
  // A value as an error line quotes it: in single quotes, control bytes shown as '?', cut short.
  static std::string Quote(std::string_view value);

 private:
  struct Option {
    std::string name, value, help;
    Reader read;
  };
  const Option* Find(std::string_view name) const;
  int Fail(std::ostream& err, const std::string& what, bool pointToHelp) const;

  std::string command_, summary_, note_;
  std::vector<Option> options_;
};

}  // namespace app

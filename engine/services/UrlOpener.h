#pragma once
// Opening an address outside the app.
//
// UrlOpener::Open accepts only http, https and mailto addresses (scheme in any case) with no
// whitespace or control characters. It starts "xdg-open" (or the program given) with the address
// as one argument, through fork and exec, never through a shell, and does not wait for it.
// Result: false for a refused address or a program that cannot be started. Every call, accepted
// or not, is appended to History() and then told to the observer, if one is set. Main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class UrlOpener {
 public:
  // Replaces the real start of a program; returns whether the address was opened.
  using Launcher = std::function<bool(const std::string& url)>;
  // Hears each address asked for, with whether it was opened.
  using Observer = std::function<void(const std::string& url, bool opened)>;

  explicit UrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}

  bool Open(const std::string& url);
  // The headless driver and tests record addresses instead of starting a program.
  void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
  void SetObserver(Observer observer) { observer_ = std::move(observer); }
  // Each address asked for, with whether it was opened, oldest first.
  const std::vector<std::pair<std::string, bool>>& History() const { return history_; }

  static bool IsAllowed(std::string_view url);

 private:
  bool Launch(const std::string& url) const;

  std::string program_;
  Launcher launcher_;
  Observer observer_;
  std::vector<std::pair<std::string, bool>> history_;
};

}  // namespace engine

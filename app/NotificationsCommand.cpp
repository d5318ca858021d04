/*
 * Lists the notifications waiting in a data folder, or records a tap on one of them, without
 * starting the app. The sub-command and its id are taken off the front of the arguments, and
 * OptionParser reads what is left. Wrong usage returns 2 before the schedule is touched; a failure
 * in the schedule itself arrives as an exception and returns 1.
 */
#include "app/NotificationsCommand.h"

#include <exception>
#include <limits>
#include <ostream>

#include "engine/services/Application.h"
#include "engine/time/Clock.h"
#include "platform/LocalNotifications.h"

namespace app {

OptionParser NotificationsCommandLine(std::filesystem::path& dataDir) {
  OptionParser p("tobin notifications",
                 "Lists a data folder's waiting notifications as JSON lines; 'notifications tap ID' taps one for the next start.");
  p.Add("--data-dir", "DIR", "the data folder (default " + engine::DefaultDataDir().string() + ")", OptionParser::Path(dataDir));
  return p;
}

int RunNotifications(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::filesystem::path dataDir = engine::DefaultDataDir();
  const OptionParser parser = NotificationsCommandLine(dataDir);
  const std::string command = "tobin notifications";
  std::vector<std::string> options = args;
  std::optional<int> tap;
  if (!options.empty() && options.front() == "tap") {
    if (options.size() < 2 || options[1].starts_with("-")) {
      // Parse answers --help with a status every time, so value() cannot throw here.
      if (options.size() >= 2 && (options[1] == "--help" || options[1] == "-h")) return parser.Parse({"--help"}, out, err).value();
      err << command << " tap: which notification? expected its id, a whole number from 1 to "
          << std::numeric_limits<int>::max() << "\n";
      return 2;
    }
    tap = OptionParser::ParseWhole<int>(options[1]);
    // `tap 0` is refused here; `tap -5` has already been answered above as a missing id.
    if (!tap || *tap < 1) {
      err << command << " tap: expected a notification id, a whole number from 1 to " << std::numeric_limits<int>::max()
          << ", got " << OptionParser::Quote(options[1]) << "\n";
      return 2;
    }
    // `tap 7 --data-dir D` leaves `--data-dir D`, since the parser would refuse the plain words.
    options.erase(options.begin(), options.begin() + 2);
  } else if (!options.empty() && !options.front().starts_with("-")) {
    err << command << ": unknown sub-command " << OptionParser::Quote(options.front())
        << " (there is 'tap ID'; 'tobin notifications --help' lists the options)\n";
    return 2;
  }
  // Fills dataDir through the reference given to the parser, so the folder is final only after
  // this line.
  if (auto status = parser.Parse(options, out, err)) return *status;

  try {
    if (tap) {
      platform::LocalNotifications::Tap(dataDir, *tap);
      return 0;
    }
    const engine::SystemClock clock;
    for (const auto& pending : platform::LocalNotifications::ListPending(dataDir, clock))
      out << pending.ToJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    return 0;
  } catch (const std::exception& e) {
    err << command << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace app

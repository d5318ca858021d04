#pragma once
// `tobin notifications [--data-dir DIR]`: the notifications waiting in a data folder's schedule,
// one JSON line each ({"id":…,"channel":…,"title":…,"text":…,"fire":…}, the fire time in local
// time), in fire-time order, while the app does not run.
// `tobin notifications tap ID [--data-dir DIR]`: the player taps notification ID (waiting or
// shown), so the app's next start is opened by it.
// Exit status: 0 done, 1 the schedule cannot be read or written or has no such notification,
// 2 a wrong command line.
#include <iosfwd>
#include <string>
#include <vector>

#include "app/OptionParser.h"

namespace app {

OptionParser NotificationsCommandLine(std::filesystem::path& dataDir);

int RunNotifications(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app

// tobin: the game's command-line front end.
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/EconomyCurve.h"
#include "app/EngineDemo.h"
#include "app/HeadlessDriver.h"
#include "app/NotificationsCommand.h"
#include "app/OptionParser.h"
#include "engine/base/FileBytes.h"
#include "tools/Collector.h"
#include "tools/PackServer.h"
#ifdef TOBIN_HAS_WINDOW
#include "window/PlayOptions.h"
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#endif

namespace {

// The initial values are the defaults: an option left off the command line leaves its field as it
// stands here.
struct PackServerOptions {
  int port = 8080;
  // The build folder is compiled in, so moving the executable does not move this default; --packs
  // replaces it.
  std::filesystem::path packs = std::filesystem::path(TOBIN_BINARY_DIR) / "packs";
};

// The parser writes into out while it parses, so out has to outlive the returned parser.
app::OptionParser PackServerCommandLine(PackServerOptions& out) {
  app::OptionParser p("tobin packserver",
                      "Serves the level packs on 127.0.0.1 as /34/<platform>/<pack id> until SIGTERM or SIGINT.");
  // The default in this help text is a literal, so it has to change together with the field's
  // initial value.
  p.Add("--port", "N", "the port, from 0 (any free one) to 65535 (default 8080)", app::OptionParser::Whole(out.port, 0, 65535));
  // This help text is composed when the parser is built, so it shows the true default only if out
  // is still fresh.
  p.Add("--packs", "DIR", "the folder of packs (default " + out.packs.string() + ")", app::OptionParser::Path(out.packs));
  return p;
}

struct CollectorOptions {
  int port = 0;
  // Stays empty unless --ledger is given, which tells the collector to keep no ledger file.
  std::optional<std::filesystem::path> ledger;
};

app::OptionParser CollectorCommandLine(CollectorOptions& out) {
  app::OptionParser p("tobin collector",
                      "An analytics event collector on 127.0.0.1 that writes a ledger line per request, controlled from standard input.");
  p.Add("--port", "N", "the port, from 0 (any free one) to 65535 (default 0)", app::OptionParser::Whole(out.port, 0, 65535));
  p.Add("--ledger", "FILE", "also append the ledger lines to this file", app::OptionParser::Path(out.ledger));
  return p;
}

app::OptionParser DemoCommandLine() {
  return app::OptionParser("tobin demo", "A short engine run (a timeline, a routine and a tween) printed as JSON lines.");
}

// Parse yields a status when the command should end at once. The test is for its presence, not its
// value, so a status of 0 ends the command too.
int Headless(const std::vector<std::string>& args) {
  app::DriverOptions o;
  if (auto status = app::DriverCommandLine(o).Parse(args, std::cout, std::cerr)) return *status;
  // Standard input is handed over as a live stream instead of being read whole first, so another
  // program can feed commands while the run goes on.
  if (o.script == "-") return app::RunHeadless(o, std::cin, std::cout, std::cerr);
  // A regular file only: a FIFO or a device named here would hold or flood the run (`-` reads standard input).
  const engine::FileContents text = engine::ReadRegularFile(o.script, app::kMaxScriptBytes);
  // An empty refusal means the file could not be read; otherwise the refusal is worded to follow
  // the file's name in the message. Both end with 2, as a bad command line does.
  if (!text.whole) {
    if (text.refused.empty())
      std::cerr << "tobin headless: --script: cannot read '" << o.script << "'\n";
    else
      std::cerr << "tobin headless: --script: '" << o.script << "' " << text.refused << '\n';
    return 2;
  }
  std::istringstream script(text.bytes);
  return app::RunHeadless(o, script, std::cout, std::cerr);
}

#ifdef TOBIN_HAS_WINDOW
// Set during static initialisation, before main runs, so argument handling counts as start-up
// time. The steady clock keeps its base across execv on the same machine, so the next program can
// subtract this value from its own reading.
const auto kStarted = std::chrono::steady_clock::now();

// The window's commands run in a program of their own beside this one (window/main.cpp),
// started in this process's place with the command and its arguments; `play` counts its start-up
// stages from this process's start (TOBIN_PLAY_STARTED).
int StartWindowProgram(const std::string& command, const std::vector<std::string>& args) {
  // With an error code the link read reports failure instead of throwing, and the bare program
  // name is used.
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path window = ec ? std::filesystem::path("tobin-play") : self.parent_path() / "tobin-play";
  const auto started = std::chrono::duration_cast<std::chrono::nanoseconds>(kStarted.time_since_epoch()).count();
  // Has to come before execv, which passes on the environment as it is then; the 1 replaces a
  // value inherited from the caller.
  setenv("TOBIN_PLAY_STARTED", std::to_string(started).c_str(), 1);
  // The array borrows its characters from window, command and args, which all live until the call.
  // For "tobin play X" it holds the program's path, "play", "X" and the closing null that execv
  // needs to find the end.
  std::vector<char*> argv{const_cast<char*>(window.c_str()), const_cast<char*>(command.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Returns only on failure, so the lines after it are the error path.
  execv(window.c_str(), argv.data());
  std::cerr << "tobin " << command << ": cannot start the window program '" << window.string() << "': " << std::strerror(errno)
            << " (it is built with tobin, as the target tobin-play)\n";
  return 1;
}
#endif

int Autoplay(const std::vector<std::string>& args) {
  app::AutoplayOptions o;
  if (auto status = app::AutoplayCommandLine(o).Parse(args, std::cout, std::cerr)) return *status;
  // Parsing comes first because this check judges the filled-in options together; a refusal ends
  // with 2, like a parse error.
  if (auto refused = app::CheckAutoplayOptions(o)) {
    std::cerr << "tobin autoplay: " << *refused << "\n";
    return 2;
  }
  if (o.economy) return app::RunEconomyCurve(o, std::cout, std::cerr);
  return app::RunAutoplay(o, std::cout, std::cerr);
}

int PackServer(const std::vector<std::string>& args) {
  PackServerOptions o;
  if (auto status = PackServerCommandLine(o).Parse(args, std::cout, std::cerr)) return *status;
  return tools::RunPackServer(o.packs, o.port, std::cout);
}

int Collector(const std::vector<std::string>& args) {
  CollectorOptions o;
  if (auto status = CollectorCommandLine(o).Parse(args, std::cout, std::cerr)) return *status;
  // Descriptor 0 is standard input, from which the collector takes its commands.
  return tools::RunCollector(o.port, o.ledger, /*controlFd=*/0, std::cout, std::cerr);
}

int Demo(const std::vector<std::string>& args) {
  if (auto status = DemoCommandLine().Parse(args, std::cout, std::cerr)) return *status;
  return app::RunEngineDemo(std::cout);
}

// Builds the parsers only to read their summaries, so the help list and each command's own help
// share one text. The option objects are throwaway targets that keep the references valid
// meanwhile.
std::string Usage() {
  app::DriverOptions driver;
  app::AutoplayOptions autoplay;
  PackServerOptions packServer;
  std::filesystem::path dataDir;
  CollectorOptions collector;
  std::string usage = "usage: tobin <command> [options]\ncommands:\n";
#ifdef TOBIN_HAS_WINDOW
  app::window::PlayOptions play;
  usage += "  play        " + app::window::PlayCommandLine(play).Summary() + "\n";
  usage += "  lint-layout    Plays fresh installs through every main screen on each device profile and reports what a player could not read or hit.\n";
#endif
  // Names are padded to 15 columns: "headless" has 8 letters and gets 7 spaces. A name longer than
  // 15 would wrap the unsigned subtraction and make the string constructor throw. A command added
  // here also needs its branch in main.
  for (const auto& [name, parser] : {std::pair{"headless", app::DriverCommandLine(driver)},
                                     std::pair{"autoplay", app::AutoplayCommandLine(autoplay)},
                                     std::pair{"packserver", PackServerCommandLine(packServer)},
                                     std::pair{"collector", CollectorCommandLine(collector)},
                                     std::pair{"notifications", app::NotificationsCommandLine(dataDir)},
                                     std::pair{"demo", DemoCommandLine()}})
    usage += "  " + std::string(name) + std::string(15 - std::string(name).size(), ' ') + parser.Summary() + "\n";
  return usage + "'tobin <command> --help' lists a command's options.\n";
}

}  // namespace

// Exit status 2 means the command line was not understood, and 1 that a known command could not be
// started here. Usage goes to standard error when the command is missing, but to standard output
// when asked for.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cerr << "tobin: which command?\n" << Usage();
    return 2;
  }
  const std::string command = args.front();
  // The command's name is dropped so that each handler parses its own options only.
  args.erase(args.begin());
  if (command == "--help" || command == "-h") {
    std::cout << Usage();
    return 0;
  }
  if (command == "headless") return Headless(args);
#ifdef TOBIN_HAS_WINDOW
  if (command == "play" || command == "lint-layout") return StartWindowProgram(command, args);
#else
  // The window commands keep their names in a build without a window, so the user learns the
  // reason instead of reading "unknown command".
  if (command == "play") {
    std::cerr << "tobin play: this build has no window (it was configured with -DTOBIN_WINDOW=OFF)\n";
    return 1;
  }
  if (command == "lint-layout") {
    std::cerr << "tobin lint-layout: this build has no window to draw with (it was configured with -DTOBIN_WINDOW=OFF)\n";
    return 1;
  }
#endif
  if (command == "autoplay") return Autoplay(args);
  if (command == "packserver") return PackServer(args);
  if (command == "collector") return Collector(args);
  if (command == "demo") return Demo(args);
  if (command == "notifications") return app::RunNotifications(args, std::cout, std::cerr);
  std::cerr << "tobin: unknown command " << app::OptionParser::Quote(command) << " ('tobin --help' lists the commands)\n";
  return 2;
}

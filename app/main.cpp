// tobin: the game's command-line front end.
#include <csignal>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/EngineDemo.h"
#include "app/HeadlessDriver.h"
#include "tools/PackServer.h"

namespace {

// Returns 2 so that a caller can end with "return Usage(...)" and give the shell a failure code.
// With no error text it prints just the usage. Everything goes to stderr, which keeps stdout for a
// command's own output.
int Usage(const std::string& error = "") {
  if (!error.empty()) std::cerr << "tobin: " << error << "\n";
  std::cerr << "usage: tobin <command> [options]\n"
               "  headless [--data-dir DIR] [--assets DIR] [--device FILE] [--pack-server URL] [--seed N]\n"
               "           [--step SECONDS] [--script FILE|-]   run the app without a window, driven by a script\n"
               "  autoplay [--levels N] [--seed S] [--wrong RATE] [--data-dir DIR] [--assets DIR] [--pack-server URL]\n"
               "           a bot plays the game and tells what happens\n"
               "  packserver [--port N] [--packs DIR]   serve the level packs on 127.0.0.1 (default port 8080)\n"
               "  demo      a short engine run, printed as JSON lines\n";
  return 2;
}

// Options come as name and value pairs: the branch that knows the name steps i onto the value, and
// the loop's ++i then moves to the next name. A repeated option overrides the earlier one.
int PackServer(const std::vector<std::string>& args) {
  int port = 8080;
  std::filesystem::path packs = std::filesystem::path(TOBIN_BINARY_DIR) / "packs";
  for (size_t i = 0; i < args.size(); ++i) {
    // Checked before the name is looked at, so the ++i below cannot run past the end; a lone last
    // word is told it needs a value even if it is unknown.
    if (i + 1 >= args.size()) return Usage(args[i] + " needs a value");
    if (args[i] == "--port") {
      try {
        // Text without a leading number and a number too big for int both throw, and both end in
        // the catch.
        port = std::stoi(args[++i]);
      } catch (const std::exception&) {
        return Usage("--port: not a number");
      }
      if (port < 0 || port > 65535) return Usage("--port must be from 0 to 65535");
    } else if (args[i] == "--packs") {
      packs = args[++i];
    } else {
      return Usage("unknown option " + args[i]);
    }
  }
  return tools::RunPackServer(packs, port, std::cout);
}

}  // namespace

int main(int argc, char** argv) {
  // Must come first: with no command there is no argv[1], and argv + 2 would lie beyond argv +
  // argc.
  if (argc < 2) return Usage();
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "demo") return app::RunEngineDemo(std::cout);
  if (command == "packserver") return PackServer(args);
  if (command == "headless") {
    app::DriverOptions o;
    // The parser fills o and returns a message only on failure, which becomes the usage error.
    if (auto error = app::ParseDriverOptions(args, o)) return Usage(*error);
    // A script named "-" is read from standard input, so no file is opened for it.
    if (o.script == "-") return app::RunHeadless(o, std::cin, std::cout, std::cerr);
    std::ifstream script(o.script);
    if (!script) {
      std::cerr << "tobin: cannot read script " << o.script << "\n";
      return 2;
    }
    return app::RunHeadless(o, script, std::cout, std::cerr);
  }
  if (command == "autoplay") {
    app::AutoplayOptions o;
    if (auto error = app::ParseAutoplayOptions(args, o)) return Usage(*error);
    return app::RunAutoplay(o, std::cout, std::cerr);
  }
  return Usage("unknown command " + command);
}

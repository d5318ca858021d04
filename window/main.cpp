// tobin-play: the program of the commands that draw with the window (`tobin play`, `tobin lint-layout`).
// tobin hands the command and its arguments here, so that the headless commands (and every test and
// bench that runs them) never load SDL and the dozens of libraries it brings: about 10 MB of a
// headless start's resident memory and a good share of its time in the dynamic loader.
#include <iostream>
#include <string>
#include <vector>

#include "window/LayoutTour.h"
#include "window/PlayOptions.h"
#include "window/PlaySession.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string command = args.empty() ? "" : args.front();
  if (!args.empty()) args.erase(args.begin());
  if (command == "lint-layout") return app::window::RunLintLayout(args, std::cout, std::cerr);
  if (command != "play") {
    std::cerr << "tobin-play: expected the command play or lint-layout first (it is started by tobin play and tobin lint-layout)\n";
    return 2;
  }
  app::window::PlayOptions o;
  if (auto status = app::window::PlayCommandLine(o).Parse(args, std::cout, std::cerr)) return *status;
  return app::window::RunPlay(o, std::cout, std::cerr);
}

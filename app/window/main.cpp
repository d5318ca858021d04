// tobin-play: the phone preview window's own program. `tobin play` hands its command line here, so
// that the headless commands (and every test and bench that runs them) never load SDL and the
// dozens of libraries it brings: about 10 MB of a headless start's resident memory and a good share
// of its time in the dynamic loader.
#include <iostream>
#include <string>
#include <vector>

#include "app/window/PlayOptions.h"
#include "app/window/PlaySession.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::window::PlayOptions o;
  if (auto status = app::window::PlayCommandLine(o).Parse(args, std::cout, std::cerr)) return *status;
  return app::window::RunPlay(o, std::cout, std::cerr);
}

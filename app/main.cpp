// tobin: the game's command-line front end.
#include <cstring>
#include <iostream>
#include <string>

#include "app/EngineDemo.h"

namespace {

int Usage() {
  std::cerr << "usage: tobin <command> [options]\n"
               "  demo        a short headless engine run, printed as JSON lines\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "demo") return app::RunEngineDemo(std::cout);
  return Usage();
}

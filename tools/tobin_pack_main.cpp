// tobin-pack: builds and validates level packs (see tools/PackTool.h).
#include <iostream>
#include <string>
#include <vector>

#include "tools/PackTool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return tools::PackTool::Run(args, std::cout, std::cerr);
}

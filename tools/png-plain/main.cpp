// tobin-png-plain FILE...: the build's step after rasterising a drawing (tools/PlainPng.h).
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/PlainPng.h"

// Rewrites the named PNG files in turn through PlainPng::Rewrite; the exit status is 0 when all
// succeed, 1 when at least one fails, 2 for wrong usage.
int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::puts("usage: tobin-png-plain FILE...\nwrites each PNG again in place with no row filters (the same pixels, decoded faster)");
    return 0;
  }
  if (argc < 2) {
    std::fputs("tobin-png-plain: no file given; usage: tobin-png-plain FILE... (PNG files, rewritten in place)\n", stderr);
    return 2;
  }
  // Every argument is checked before the first rewrite, so a bad option leaves all files
  // untouched.
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-') {
      std::fprintf(stderr, "tobin-png-plain: unknown option '%s'; the only option is --help\n", argv[i]);
      return 2;
    }
  int status = 0;
  // A failed file is reported and the rest are still tried.
  for (int i = 1; i < argc; ++i) {
    std::string error;
    if (!tools::PlainPng::Rewrite(argv[i], error)) {
      std::fprintf(stderr, "tobin-png-plain: %s: %s\n", argv[i], error.c_str());
      status = 1;
    }
  }
  return status;
}

#pragma once
// A program started as a child process, not waited for: its standard input reads nothing; its
// standard output and standard error go to the files named (created, or emptied), or stay this
// process's when a name is empty. A program named without a '/' is looked up on PATH.
#include <sys/types.h>

#include <string>
#include <vector>

namespace app {

// `words[0]` is the program. The child's pid, or -1 when it could not be started.
pid_t SpawnChild(std::vector<std::string> words, const std::string& outFile, const std::string& errFile);

}  // namespace app

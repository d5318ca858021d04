/*
 * Turns a word list into an argv and launches it with posix_spawnp, the child's standard streams
 * being redirected by file actions.
 */
#include "app/ChildSpawn.h"

#include <fcntl.h>
#include <spawn.h>

extern char** environ;

namespace app {

pid_t SpawnChild(std::vector<std::string> words, const std::string& outFile, const std::string& errFile) {
  if (words.empty()) return -1;
  // The pointers lead into `words`, held by value here, so they stay valid through the spawn; argv
  // has to end in a null pointer.
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!outFile.empty()) posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!errFile.empty()) posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

}  // namespace app

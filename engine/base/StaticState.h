#pragma once
// StaticState: the one list of process-wide state. A class that keeps static state (channels, the
// SDK facade, a manager's class-wide fields, a platform stand-in) registers, once and next to where
// that state is defined, a function that puts it back as a new process would have it:
//
//   const bool kStaticsRegistered = engine::StaticState::Register("AssetBundleManager", &AssetBundleManager::ResetStatics);
//
// The runtime runs the whole list when it starts and again when the last runtime ends, so a fresh
// process, the driver's `restart` and a test fixture begin from the same state by construction.
// Registration happens during static initialisation; resets run on the main thread, in the order
// of registration. A reset must not need a runtime (none may exist while it runs).
#include <string>
#include <vector>

namespace engine {

class StaticState {
 public:
  using Reset = void (*)();
  // Adds `reset` under `owner` (a second registration of the same owner replaces the first);
  // returns true so that it can initialise a namespace-scope constant.
  static bool Register(const char* owner, Reset reset);
  static void ResetAll();
  // The owners in registration order (diagnostics and tests).
  static std::vector<std::string> Owners();
};

}  // namespace engine

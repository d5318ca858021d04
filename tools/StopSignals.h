#pragma once
// StopSignals: while one lives, SIGTERM and SIGINT write one byte to `wakeFd` (a pipe's write end
// that a waiting loop polls) — the only work a signal handler may safely do; whoever reads the
// pipe does the actual stopping. The earlier handlers come back when it ends. One at a time per
// process, made and ended on the main thread.
#include <signal.h>

namespace tools {

class StopSignals {
 public:
  explicit StopSignals(int wakeFd);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  struct sigaction oldTerm_ {}, oldInt_ {};
};

}  // namespace tools

/*
 * Keeps the descriptor in a process-wide variable, because a signal handler gets no pointer to the
 * object that installed it.
 */
#include "tools/StopSignals.h"

#include <unistd.h>

namespace tools {

namespace {

int g_wakeFd = -1;

void OnStopSignal(int) {
  if (g_wakeFd < 0) return;
  char b = 1;
  [[maybe_unused]] ssize_t n = write(g_wakeFd, &b, 1);
}

}  // namespace

StopSignals::StopSignals(int wakeFd) {
  // Set before the handlers go in, so the first signal already finds the descriptor.
  g_wakeFd = wakeFd;
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, &oldTerm_);
  sigaction(SIGINT, &sa, &oldInt_);
}

StopSignals::~StopSignals() {
  sigaction(SIGTERM, &oldTerm_, nullptr);
  sigaction(SIGINT, &oldInt_, nullptr);
  g_wakeFd = -1;
}

}  // namespace tools

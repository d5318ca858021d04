#pragma once
// The two development tools behind the screen's debug buttons: the A/B test panel of the analytics
// facade and the advert mediation debugger. Both belong to the publisher SDK, which registers them
// here when it has them; until then a debug button writes one log line saying the tool is not there.
#include <functional>

class DebugTools {
 public:
  static void SetABTestPanel(std::function<void()> show);
  static void SetMediationDebugger(std::function<void()> show);
  static void ShowABTestPanel();
  static void ShowMediationDebugger();
  static void Reset();

 private:
  // Defined with their reset registration in the source file.
  static std::function<void()> abTestPanel_;
  static std::function<void()> mediationDebugger_;
};

#pragma once
// Stand-in for the phone's app-analytics platform. The game only switches its data collection on;
// the stand-in remembers the switch and notes it in the debug log, so runs and tests can see it.
class AppAnalyticsPlatform {
 public:
  static void SetDataCollectionEnabled(bool enabled);
  static bool IsDataCollectionEnabled() { return enabled_; }
  static int TimesSwitched() { return switches_; }
  static void Reset();

 private:
  // Defined with the reset registration in the source file.
  static bool enabled_;
  static int switches_;
};

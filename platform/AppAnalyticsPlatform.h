#pragma once
// Stand-in for the phone's app-analytics platform. The game only switches its data collection on;
// the stand-in remembers the switch and notes it in the debug log, so runs and tests can see it.
class AppAnalyticsPlatform {
 public:
  static void SetDataCollectionEnabled(bool enabled);
  static bool IsDataCollectionEnabled() { return enabled_; }
  static int TimesSwitched() { return switches_; }
  static void Reset() {
    enabled_ = false;
    switches_ = 0;
  }

 private:
  static inline bool enabled_ = false;
  static inline int switches_ = 0;
};

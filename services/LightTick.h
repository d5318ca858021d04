#pragma once
// The light haptic tick that ends most button handlers. Handlers call Give() and nothing else, so
// that this one place decides where a tick goes: to the vibration manager's light pulse (felt only
// while haptics are on). Every tick is also counted here, where tests read it.
class LightTick {
 public:
  static void Give();
  // Ticks given since the process (or the current runtime) started.
  static int Given() { return given_; }
  static void Reset() { given_ = 0; }

 private:
  // Defined with its reset registration in the source file.
  static int given_;
};

#pragma once
// Clocks: the game clock advanced by the frame loop, and the injectable real clock.
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

// Game time. The frame loop advances it by a real step each frame; the scaled part stops when
// timeScale is 0 while unscaled time keeps running. The time-scale observer, if any, hears every
// change of the scale (not a set to the same value), synchronously: the headless driver prints them.
class GameClock {
 public:
  using TimeScaleObserver = std::function<void(float timeScale)>;

  void Advance(double realStep) {
    unscaledDeltaTime_ = realStep;
    deltaTime_ = realStep * timeScale_;
    unscaledTime_ += realStep;
    time_ += deltaTime_;
    ++frameCount_;
  }
  double time() const { return time_; }
  double deltaTime() const { return deltaTime_; }
  double unscaledTime() const { return unscaledTime_; }
  double unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) {
    scale = scale > 0 ? scale : 0;  // NaN too
    if (scale == timeScale_) return;
    timeScale_ = scale;
    if (timeScaleObserver_) timeScaleObserver_(timeScale_);
  }
  void SetTimeScaleObserver(TimeScaleObserver observer) { timeScaleObserver_ = std::move(observer); }
  std::int64_t frameCount() const { return frameCount_; }

 private:
  double time_ = 0, deltaTime_ = 0, unscaledTime_ = 0, unscaledDeltaTime_ = 0;
  float timeScale_ = 1;
  std::int64_t frameCount_ = 0;
  TimeScaleObserver timeScaleObserver_;
};

// Wall-clock time. Tests and the headless driver move it by hand; the window uses the system clock.
class RealClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~RealClock() = default;
  virtual TimePoint UtcNow() const = 0;
  // Offset of local time from UTC at the given instant, in seconds (time zone and daylight saving).
  virtual std::int64_t UtcOffsetSeconds(TimePoint at) const = 0;
  // Seconds since 1970-01-01 00:00 UTC, fraction cut off.
  std::int64_t UnixSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(UtcNow().time_since_epoch()).count();
  }
};

// System time with the process's time zone.
class SystemClock : public RealClock {
 public:
  TimePoint UtcNow() const override { return std::chrono::system_clock::now(); }
  std::int64_t UtcOffsetSeconds(TimePoint at) const override;
};

// A clock that only moves when told: fixed start, fixed offset from UTC.
class ManualClock : public RealClock {
 public:
  explicit ManualClock(TimePoint start = TimePoint{std::chrono::seconds{1798761600}}, std::int64_t utcOffset = 0)
      : now_(start), offset_(utcOffset) {}
  TimePoint UtcNow() const override { return now_; }
  std::int64_t UtcOffsetSeconds(TimePoint) const override { return offset_; }
  void Advance(std::chrono::duration<double> d) { now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(d); }
  void Set(TimePoint t) { now_ = t; }
  void SetUtcOffset(std::int64_t seconds) { offset_ = seconds; }

 private:
  TimePoint now_;
  std::int64_t offset_;
};

}  // namespace engine

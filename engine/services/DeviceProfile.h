#pragma once
// DeviceProfile: the facts a phone would report about itself, read from a profile file in
// assets/devices/ so every platform path of the game runs on the desktop and in tests.
//
// File format (one JSON object, read through FieldReader: every field required, no others):
//   platform: "Android" | "IPhonePlayer" | "WindowsPlayer" | "LinuxPlayer"
//   model, name, operatingSystem, deviceUniqueIdentifier, advertisingIdentifier: text
//   apiLevel, graphicsMemoryMB, processorFrequencyMHz: whole numbers from 0
//   screenWidth, screenHeight: whole numbers from 1; dpi: a number above 0
//   masterVolume: a number; batteryLevel: 0..1, or -1 when unknown
//   safeArea: {"x", "y", "width", "height"} in pixels, origin bottom-left
// Optional: hasVibrator (true/false, default true), hasHapticEngine (true/false, default false).
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/base/Math.h"

namespace engine {

struct DeviceProfile {
  std::string platform;
  std::string model;
  std::string name;
  std::string operatingSystem;
  int apiLevel = 0;
  int screenWidth = 0;
  int screenHeight = 0;
  float dpi = 0;
  Rect safeArea;
  int graphicsMemoryMB = 0;
  int processorFrequencyMHz = 0;
  float batteryLevel = -1;
  std::string deviceUniqueIdentifier;
  std::string advertisingIdentifier;
  float masterVolume = 1;
  bool hasVibrator = true;
  bool hasHapticEngine = false;

  // Start-up edge: throws FieldError (a std::runtime_error) naming the file, the field and the fault.
  // The file is read only as a regular file of at most this size.
  static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
  static DeviceProfile Load(const std::filesystem::path& file);
  // The profile's text; `origin` names it in faults.
  static DeviceProfile Parse(std::string_view text, const std::string& origin);
  // The same phone as assets/devices/android-phone.json, for code that runs without assets.
  static DeviceProfile DefaultAndroidPhone();

  friend bool operator==(const DeviceProfile& a, const DeviceProfile& b);
};

}  // namespace engine

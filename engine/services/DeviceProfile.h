#pragma once
// DeviceProfile: the facts a phone would report about itself, read from a profile file in
// assets/devices/ so every platform path of the game runs on the desktop and in tests.
//
// File format (JSON object, every field required, unknown fields ignored):
//   platform: "Android" | "IPhonePlayer" | "WindowsPlayer" | "LinuxPlayer"
//   model, name, operatingSystem, deviceUniqueIdentifier, advertisingIdentifier: text
//   apiLevel, screenWidth, screenHeight, graphicsMemoryMB, processorFrequencyMHz: whole numbers
//   dpi, masterVolume: numbers; batteryLevel: 0..1, or -1 when unknown
//   safeArea: {"x", "y", "width", "height"} in pixels, origin bottom-left
#include <filesystem>
#include <string>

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

  // Start-up edge: throws std::runtime_error naming the file, the field and the fault.
  static DeviceProfile Load(const std::filesystem::path& file);
  // The same phone as assets/devices/android-phone.json, for code that runs without assets.
  static DeviceProfile DefaultAndroidPhone();

  friend bool operator==(const DeviceProfile& a, const DeviceProfile& b);
};

}  // namespace engine

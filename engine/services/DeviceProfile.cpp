#include "engine/services/DeviceProfile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <tuple>

namespace engine {
namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 4> kPlatforms = {"Android", "IPhonePlayer", "WindowsPlayer", "LinuxPlayer"};

// Reads one field of a JSON object, with the file and field path ready for the error message.
class FieldReader {
 public:
  FieldReader(const json& object, std::string file, std::string prefix = "")
      : object_(object), file_(std::move(file)), prefix_(std::move(prefix)) {}

  [[noreturn]] void Fail(const std::string& field, const std::string& fault) const {
    throw std::runtime_error("device profile '" + file_ + "': field '" + prefix_ + field + "' " + fault);
  }

  // The field's value when `is` accepts it; otherwise a fault naming what was expected.
  template <class Is>
  const json& Field(const std::string& field, Is is, const char* expected) const {
    auto it = object_.find(field);
    if (it == object_.end()) Fail(field, "is missing");
    if (!is(*it)) Fail(field, std::string("must be ") + expected + ", found " + it->type_name());
    return *it;
  }

  std::string Text(const std::string& field) const {
    return Field(field, [](const json& j) { return j.is_string(); }, "a text").get<std::string>();
  }
  int Int(const std::string& field) const {
    const json& v = Field(field, [](const json& j) { return j.is_number_integer(); }, "a whole number");
    bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= INT32_MAX
                                       : v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX;
    if (!fits) Fail(field, "is out of range for a whole number");
    return v.get<int>();
  }
  float Float(const std::string& field) const {
    return Field(field, [](const json& j) { return j.is_number(); }, "a number").get<float>();
  }
  FieldReader Object(const std::string& field) const {
    const json& v = Field(field, [](const json& j) { return j.is_object(); }, "an object");
    return FieldReader(v, file_, prefix_ + field + ".");
  }

 private:
  const json& object_;
  std::string file_;
  std::string prefix_;
};

void Check(const FieldReader& in, bool ok, const std::string& field, const std::string& fault) {
  if (!ok) in.Fail(field, fault);
}

DeviceProfile Read(const FieldReader& in) {
  DeviceProfile p;
  p.platform = in.Text("platform");
  Check(in, std::find(kPlatforms.begin(), kPlatforms.end(), p.platform) != kPlatforms.end(), "platform",
        "must be one of Android, IPhonePlayer, WindowsPlayer, LinuxPlayer, found \"" + p.platform + "\"");
  p.model = in.Text("model");
  p.name = in.Text("name");
  p.operatingSystem = in.Text("operatingSystem");
  p.apiLevel = in.Int("apiLevel");
  p.screenWidth = in.Int("screenWidth");
  p.screenHeight = in.Int("screenHeight");
  Check(in, p.screenWidth > 0, "screenWidth", "must be above 0");
  Check(in, p.screenHeight > 0, "screenHeight", "must be above 0");
  p.dpi = in.Float("dpi");
  Check(in, p.dpi > 0, "dpi", "must be above 0");
  FieldReader area = in.Object("safeArea");
  p.safeArea = {area.Float("x"), area.Float("y"), area.Float("width"), area.Float("height")};
  p.graphicsMemoryMB = in.Int("graphicsMemoryMB");
  p.processorFrequencyMHz = in.Int("processorFrequencyMHz");
  p.batteryLevel = in.Float("batteryLevel");
  Check(in, p.batteryLevel == -1 || (p.batteryLevel >= 0 && p.batteryLevel <= 1), "batteryLevel",
        "must be between 0 and 1, or -1 when unknown");
  p.deviceUniqueIdentifier = in.Text("deviceUniqueIdentifier");
  p.advertisingIdentifier = in.Text("advertisingIdentifier");
  p.masterVolume = in.Float("masterVolume");
  return p;
}

}  // namespace

DeviceProfile DeviceProfile::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("device profile '" + file.string() + "': cannot open the file");
  json root = json::parse(in, nullptr, false);
  if (root.is_discarded()) throw std::runtime_error("device profile '" + file.string() + "': not valid JSON");
  if (!root.is_object()) throw std::runtime_error("device profile '" + file.string() + "': must be a JSON object");
  return Read(FieldReader(root, file.string()));
}

DeviceProfile DeviceProfile::DefaultAndroidPhone() {
  DeviceProfile p;
  p.platform = "Android";
  p.model = "Generic TRP-A33";
  p.name = "Tobin Reference Phone";
  p.operatingSystem = "Android OS 13 / API-33 (TQ3A.230805.001/10316531)";
  p.apiLevel = 33;
  p.screenWidth = 1080;
  p.screenHeight = 2340;
  p.dpi = 409;
  p.safeArea = {0, 48, 1080, 2196};  // gesture bar below, camera cut-out above
  p.graphicsMemoryMB = 2048;
  p.processorFrequencyMHz = 2400;
  p.batteryLevel = 0.8f;
  p.deviceUniqueIdentifier = "3f2b8c1e9d7a4b60a1c5e0f4d2b7a981";
  p.advertisingIdentifier = "38400000-8cf0-11bd-b23e-10b96e40000d";
  p.masterVolume = 1;
  return p;
}

bool operator==(const DeviceProfile& a, const DeviceProfile& b) {
  auto tie = [](const DeviceProfile& p) {
    return std::tie(p.platform, p.model, p.name, p.operatingSystem, p.apiLevel, p.screenWidth, p.screenHeight, p.dpi,
                    p.safeArea.x, p.safeArea.y, p.safeArea.width, p.safeArea.height, p.graphicsMemoryMB,
                    p.processorFrequencyMHz, p.batteryLevel, p.deviceUniqueIdentifier, p.advertisingIdentifier,
                    p.masterVolume);
  };
  return tie(a) == tie(b);
}

}  // namespace engine

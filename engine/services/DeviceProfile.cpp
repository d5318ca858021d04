/*
 * Builds a DeviceProfile from JSON text, or supplies a fixed one written out in code. Load reads
 * the file under a size cap and hands its bytes to Parse, which checks the JSON and lets Read take
 * the fields one at a time and test their ranges. Nothing is kept between calls, and a fault
 * leaves as an exception, so a caller gets a complete profile or none.
 */
#include "engine/services/DeviceProfile.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <tuple>

#include "engine/base/FieldReader.h"
#include "engine/base/FileBytes.h"

namespace engine {
namespace {

using nlohmann::json;

// Matched exactly, case included. Read's fault text spells the same names out again, so a new
// platform has to go into both.
constexpr std::array<std::string_view, 4> kPlatforms = {"Android", "IPhonePlayer", "WindowsPlayer", "LinuxPlayer"};
constexpr long long kIntMax = std::numeric_limits<int>::max();

// The upper bound passed to the reader is the largest int, so the cast down from long long cannot
// lose anything.
int Int(FieldReader& in, const std::string& field, long long min) { return static_cast<int>(in.Int(field, min, kIntMax)); }

DeviceProfile Read(FieldReader& in) {
  DeviceProfile p;
  p.platform = in.Text("platform");
  if (std::find(kPlatforms.begin(), kPlatforms.end(), p.platform) == kPlatforms.end())
    in.Fail("platform", "must be one of Android, IPhonePlayer, WindowsPlayer, LinuxPlayer, found \"" + Excerpt(p.platform) + "\"");
  p.model = in.Text("model");
  p.name = in.Text("name");
  p.operatingSystem = in.Text("operatingSystem");
  p.apiLevel = Int(in, "apiLevel", 0);
  p.screenWidth = Int(in, "screenWidth", 1);
  p.screenHeight = Int(in, "screenHeight", 1);
  p.dpi = in.Float("dpi");
  // Written as a negation so that a NaN, for which every comparison is false, is refused too.
  if (!(p.dpi > 0)) in.Fail("dpi", "must be above 0");
  FieldReader area = in.Object("safeArea");
  p.safeArea = {area.Float("x"), area.Float("y"), area.Float("width"), area.Float("height")};
  area.Finish();
  p.graphicsMemoryMB = Int(in, "graphicsMemoryMB", 0);
  p.processorFrequencyMHz = Int(in, "processorFrequencyMHz", 0);
  p.batteryLevel = in.Float("batteryLevel");
  // -1 is tested first because it lies outside the range yet means unknown; -0.5 and 1.01 are both
  // refused.
  if (p.batteryLevel != -1 && !(p.batteryLevel >= 0 && p.batteryLevel <= 1))
    in.Fail("batteryLevel", "must be between 0 and 1, or -1 when unknown");
  p.deviceUniqueIdentifier = in.Text("deviceUniqueIdentifier");
  p.advertisingIdentifier = in.Text("advertisingIdentifier");
  p.masterVolume = in.Float("masterVolume");
  p.hasVibrator = in.Bool("hasVibrator", true);
  p.hasHapticEngine = in.Bool("hasHapticEngine", false);
  in.Finish();
  return p;
}

}  // namespace

DeviceProfile DeviceProfile::Load(const std::filesystem::path& file) {
  const FileContents text = ReadRegularFile(file, kMaxFileBytes);
  // A file that was refused for a reason passes that reason on; the general text is used only when
  // there is none.
  if (!text.whole) throw FieldError(file.string(), "", text.refused.empty() ? "cannot open the file" : text.refused);
  return Parse(text.bytes, file.string());
}

DeviceProfile DeviceProfile::Parse(std::string_view text, const std::string& origin) {
  json root = ParseStrictJson(text, origin);
  FieldReader reader(root, origin);
  return Read(reader);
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
  // The origin is bottom-left: 48 pixels are kept free below, and 2340 - 48 - 2196 = 96 above.
  p.safeArea = {0, 48, 1080, 2196};  // gesture bar below, camera cut-out above
  p.graphicsMemoryMB = 2048;
  p.processorFrequencyMHz = 2400;
  p.batteryLevel = 0.8f;
  p.deviceUniqueIdentifier = "3f2b8c1e9d7a4b60a1c5e0f4d2b7a981";
  p.advertisingIdentifier = "38400000-8cf0-11bd-b23e-10b96e40000d";
  p.masterVolume = 1;
  return p;
}

// Compares every field, floats exactly. A field added to the struct must be added to this list, or
// two profiles that differ only there compare equal.
bool operator==(const DeviceProfile& a, const DeviceProfile& b) {
  auto tie = [](const DeviceProfile& p) {
    return std::tie(p.platform, p.model, p.name, p.operatingSystem, p.apiLevel, p.screenWidth, p.screenHeight, p.dpi,
                    p.safeArea.x, p.safeArea.y, p.safeArea.width, p.safeArea.height, p.graphicsMemoryMB,
                    p.processorFrequencyMHz, p.batteryLevel, p.deviceUniqueIdentifier, p.advertisingIdentifier,
                    p.masterVolume, p.hasVibrator, p.hasHapticEngine);
  };
  return tie(a) == tie(b);
}

}  // namespace engine

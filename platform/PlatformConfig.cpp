/*
 * Reads the test platform's settings from JSON over built-in defaults. Load fetches the file and
 * Parse hands its two sections, ads and attribution, to their own readers, which receive a
 * configuration already holding the defaults and replace what the file gives. A missing file or
 * section therefore leaves the defaults standing, while a value that is refused throws and no
 * configuration is returned.
 */
#include "platform/PlatformConfig.h"

#include <climits>

#include "engine/base/FieldReader.h"
#include "engine/base/FileBytes.h"

namespace platform {

namespace {

using engine::FieldReader;
using nlohmann::json;

constexpr double kLongest = 3600;  // seconds: an hour is more than any test waits

// A number of seconds, or "never".
Delay ReadDelay(FieldReader& in, const std::string& key, Delay def) {
  // An empty Delay stands for "never", so a missing key must give back def rather than an empty
  // value.
  if (!in.Has(key)) return def;
  const json& v = in.Require(key);
  if (v.is_string()) {
    if (v.get<std::string>() == "never") return std::nullopt;
    in.Fail(key, "must be a number of seconds from 0 to 3600, or \"never\"");
  }
  return FieldReader::RangedNumber(v, 0, kLongest, in.origin(), in.PathOf(key));
}

// There are three outcomes: a missing key keeps def, null clears the network even when def names
// one, and a non-empty text replaces it.
std::optional<std::string> ReadNetwork(FieldReader& in, std::optional<std::string> def) {
  if (!in.Has("network")) return def;
  const json& v = in.Require("network");
  if (v.is_null()) return std::nullopt;
  if (!v.is_string() || v.get<std::string>().empty()) in.Fail("network", "must be a non-empty text, or null for none");
  return v.get<std::string>();
}

// Fields the unit does not give keep the values of `base`.
AdUnitBehaviour ReadUnit(FieldReader in, const AdUnitBehaviour& base) {
  AdUnitBehaviour unit;
  unit.fill = in.Bool("fill", base.fill);
  unit.errorCode = static_cast<int>(in.Int("errorCode", base.errorCode, INT_MIN, INT_MAX));
  unit.loadDelay = ReadDelay(in, "loadDelay", base.loadDelay);
  unit.network = ReadNetwork(in, base.network);
  in.Finish();
  return unit;
}

void ReadAds(FieldReader in, TestAdNetworkConfig& ads) {
  // The current value goes in as text and comes back through the parser, so ToString and
  // ParseConsentDialogState must agree on the spelling of each state.
  std::string state = in.Text("consentDialogState", ToString(ads.consentDialogState));
  auto parsed = ParseConsentDialogState(state);
  if (!parsed) in.Fail("consentDialogState", "must be one of not-determined, applies, does-not-apply");
  ads.consentDialogState = *parsed;
  ads.initDelay = ReadDelay(in, "initDelay", ads.initDelay);
  if (in.Has("show")) {
    auto policy = AdShowPolicy::Parse(in.Text("show"));
    if (!policy) in.Fail("show", std::string("must be ") + AdShowPolicy::kAccepted);
    ads.show = *policy;
  }
  // These two are plain numbers of seconds; "never" is understood only where ReadDelay does the
  // reading.
  ads.onScreenSeconds = in.Number("onScreenSeconds", ads.onScreenSeconds, 0, kLongest);
  ads.closeEarlySeconds = in.Number("closeEarlySeconds", ads.closeEarlySeconds, 0, kLongest);
  if (in.Has("reward")) {
    FieldReader reward = in.Object("reward");
    ads.reward.amount = static_cast<int>(reward.Int("amount", ads.reward.amount, 0, INT_MAX));
    ads.reward.label = reward.Text("label", ads.reward.label);
    reward.Finish();
  }
  ads.displayErrorCode = static_cast<int>(in.Int("displayErrorCode", ads.displayErrorCode, INT_MIN, INT_MAX));
  // Must be read before the units, which start from it, wherever the two stand in the file. With a
  // defaultUnit loadDelay of 2, a unit that gives only "fill": false still gets a loadDelay of 2.
  if (in.Has("defaultUnit")) ads.defaultUnit = ReadUnit(in.Object("defaultUnit"), ads.defaultUnit);
  if (in.Has("units")) {
    FieldReader units = in.Object("units");
    for (const auto& [id, value] : units.value().items()) {
      if (id.empty()) units.Fail(id, "an ad unit needs a non-empty identifier");
      ads.units[id] = ReadUnit(units.Object(id), ads.defaultUnit);
    }
  }
  if (in.Has("variables")) {
    FieldReader variables = in.Object("variables");
    for (const auto& [key, value] : variables.value().items()) ads.variables[key] = variables.Text(key);
  }
  in.Finish();
}

void ReadAttribution(FieldReader in, AttributionConfig& attribution) {
  if (in.Has("record")) {
    // A missing record keeps the one already in attribution, while null removes it.
    if (in.value().at("record").is_null()) {
      in.Require("record");
      attribution.record.reset();
    } else {
      FieldReader r = in.Object("record");
      // Starts from a fresh record, not from the one in attribution: a file that gives only
      // network gets "" for the other seven texts.
      AttributionRecord record;
      record.adid = r.Text("adid", "");
      record.network = r.Text("network", "");
      record.adgroup = r.Text("adgroup", "");
      record.campaign = r.Text("campaign", "");
      record.creative = r.Text("creative", "");
      record.clickLabel = r.Text("clickLabel", "");
      record.trackerName = r.Text("trackerName", "");
      record.trackerToken = r.Text("trackerToken", "");
      r.Finish();
      attribution.record = record;
    }
  }
  attribution.delaySeconds = in.Number("delaySeconds", attribution.delaySeconds, 0, kLongest);
  in.Finish();
}

}  // namespace

// An identifier without an entry of its own gets defaultUnit. The reference points into this
// configuration and must not outlive it.
const AdUnitBehaviour& TestAdNetworkConfig::Unit(const std::string& adUnitId) const {
  auto it = units.find(adUnitId);
  return it == units.end() ? defaultUnit : it->second;
}

PlatformConfig PlatformConfig::Parse(std::string_view text, const std::string& origin) {
  json root = engine::ParseStrictJson(text, origin);
  FieldReader in(root, origin);
  PlatformConfig config;
  if (in.Has("ads")) ReadAds(in.Object("ads"), config.ads);
  if (in.Has("attribution")) ReadAttribution(in.Object("attribution"), config.attribution);
  in.Finish();
  return config;
}

PlatformConfig PlatformConfig::Load(const std::filesystem::path& file) {
  std::error_code ec;
  // The defaults are for a file known to be absent. If the lookup reports an error instead, the
  // read below is still tried, so that a configuration which exists but cannot be reached is not
  // silently ignored.
  if (!std::filesystem::exists(file, ec) && !ec) return PlatformConfig{};
  // Read only as a regular file within its limit (a few hundred bytes in use; 1 MiB is far beyond any real one): a FIFO or a device
  // in its place must not hang the start.
  const engine::FileContents text = engine::ReadRegularFile(file, kMaxFileBytes);
  if (!text.whole) throw engine::FieldError(file.string(), "", text.Fault());
  return Parse(text.bytes, file.string());
}

}  // namespace platform

#pragma once
// Advert formats. Advert events carry the enumerator name as their "ad_type" value, so the
// names are upper case on purpose.
namespace Tandem {

enum class AdType { INTERSTITIAL, REWARDED, BANNER };

// The enumerator's name ("REWARDED"); "" for a value outside the enumeration.
inline const char* ToString(AdType type) {
  switch (type) {
    case AdType::INTERSTITIAL: return "INTERSTITIAL";
    case AdType::REWARDED: return "REWARDED";
    case AdType::BANNER: return "BANNER";
  }
  return "";
}
inline const char* ToEnumName(AdType type) { return ToString(type); }

}  // namespace Tandem

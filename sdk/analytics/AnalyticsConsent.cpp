#include "sdk/analytics/AnalyticsConsent.h"

#include <string>

#include "engine/runtime/Facades.h"
#include "engine/runtime/Runtime.h"
#include "sdk/adverts/AdManager.h"

namespace Tandem {

namespace {

ConsentChoice ChoiceOf(const char* key) {
  if (!engine::Runtime::HasCurrent()) return ConsentChoice::DoesNotApply;
  const AdManager* manager = AdManager::_instance.get();
  // Until the network has answered on this start, a player asked on an earlier start is one to
  // whom consent applied: their stored choice holds from the first event of the start on.
  const bool applies = manager && manager->consentKnown ? manager->DoesConsentApply
                                                        : engine::PlayerPrefs::GetInt("ConsentAsked", 0) == 1;
  if (!applies) return ConsentChoice::DoesNotApply;
  const bool granted = engine::PlayerPrefs::GetInt(key, 0) == 1;
  const bool decided = engine::PlayerPrefs::GetInt("ConsentAsked", 0) == 1 ||
                       (engine::PlayerPrefs::GetInt("AnalyticConsent", 0) == 1 &&
                        engine::PlayerPrefs::GetInt("AdvertisingConsent", 0) == 1);
  if (!decided) return ConsentChoice::Undecided;
  return granted ? ConsentChoice::Granted : ConsentChoice::Declined;
}

}  // namespace

bool AnalyticsConsent::Known() {
  if (!engine::Runtime::HasCurrent()) return true;
  const AdManager* manager = AdManager::_instance.get();
  if (!manager) return !AdManager::startAnnounced;
  return manager->consentKnown;
}

ConsentChoice AnalyticsConsent::Analytics() { return ChoiceOf("AnalyticConsent"); }

ConsentChoice AnalyticsConsent::Advertising() { return ChoiceOf("AdvertisingConsent"); }

}  // namespace Tandem

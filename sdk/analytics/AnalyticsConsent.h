#pragma once
// AnalyticsConsent: what the player's consent allows the SDK's analytics to do, read where it is
// needed (the collector's sends, the bridge's identifiers, the advertising identifier).
//
// Consent matters only where the advert network says it applies (AdManager::DoesConsentApply).
// There, a consent is undecided until the player has closed the consent screen once ("ConsentAsked"
// 1; both consents stored as 1 count as decided too, as the start-up check treats them), then
// granted or declined as stored ("AnalyticConsent", "AdvertisingConsent"). Where consent does not
// apply, or no advert manager runs, nothing is held back. Before the network has answered on this
// start, the choice stored on an earlier start holds (a player who was asked is one to whom consent
// applied); Known() is false meanwhile, so a caller that must not act before it knows waits: the
// collector's sends, the advertising identifier, and the bridge, which holds its events (the
// start-up's install and session events among them) until it knows whether they may carry the
// device's identifiers. The wait begins with the SDK's start when the app has announced the
// advert manager (AdManager::AnnounceStartAfterFirstScene) and ends with the network's answer or,
// when that does not come in time, with consent taken to apply (AdManager::consentAssumed).
namespace Tandem {

enum class ConsentChoice { DoesNotApply, Undecided, Granted, Declined };

struct AnalyticsConsent {
  // Whether consent applies is settled (the network's answer, or the manager's assumption after
  // waiting for it), or no advert manager runs or is announced, so none is awaited.
  static bool Known();
  static ConsentChoice Analytics();
  static ConsentChoice Advertising();
  // Device and advertising identifiers may go with events: consent does not apply or was granted.
  static bool AllowsAnalytics() { return Allows(Analytics()); }
  static bool AllowsAdvertising() { return Allows(Advertising()); }
  static bool Allows(ConsentChoice c) { return c == ConsentChoice::DoesNotApply || c == ConsentChoice::Granted; }
};

}  // namespace Tandem

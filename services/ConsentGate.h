#pragma once
// The settings panel's two calls into the SDK's advert manager: whether the advertising-consent
// screen applies to this player, and showing that screen at a page. The advert manager is not in
// the app yet; until it is, this seam answers in its place: consent applies once whoever learns it
// (the advert manager, when the advert network has started) says so through SetConsentApplies,
// and a request for the screen is kept (Requests) and written to the log. Main thread only.
#include <vector>

class ConsentGate {
 public:
  static bool DoesConsentApply() { return consentApplies_; }
  static void DisplayConsentScreen(int pageNumber);

  static void SetConsentApplies(bool applies) { consentApplies_ = applies; }
  // The pages asked for since the process started, oldest first.
  static const std::vector<int>& Requests() { return requests_; }
  static void ResetStatics();

 private:
  // Defined with their reset registration in the source file.
  static bool consentApplies_;
  static std::vector<int> requests_;
};

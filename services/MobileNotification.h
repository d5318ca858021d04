#pragma once
// The reminders: at every start of the game scene, before its first frame, all notifications of
// the app are cancelled and four are scheduled anew — three story reminders (one day, two days and
// a week ahead) on "NotificationChannel1" and one energy reminder (an hour ahead, whatever the
// energy) on "EnergyNotificationChannel2" — so the reminders always count from the last launch.
// A launch from any of the app's notifications is reported to analytics twice, as
// "NotificationClicked" and "EnergyNotificationClicked".
//
// Each fire time is the instant the delay after now (so a daylight-saving change in between does
// not move it), handed to the notification service as the local time of that instant, which is
// how the service takes it. Needs the phone's notification service; without a phone it logs a
// warning and schedules nothing.
#include "engine/scene/Component.h"

class MobileNotification : public engine::Component {
 protected:
  void Start() override;

 private:
  void AndroidNotification();
};

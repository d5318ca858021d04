#pragma once

// Registers the game's components and signal receivers that level content may use in timeline
// templates (TimelineEventHandler, SpecialCaseOnOff, and the skins' AnimationSkinLoader), with the
// engine's own. Idempotent.
void RegisterContentComponents();

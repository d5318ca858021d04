#pragma once

// Registers the stage flow's components and signal receivers that level content may use in timeline
// templates (TimelineEventHandler, SpecialCaseOnOff), with the engine's own. The skins' own
// (RegisterSkinContentComponents) are registered beside it by whoever starts the game. Idempotent.
void RegisterContentComponents();

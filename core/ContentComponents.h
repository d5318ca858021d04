#pragma once

// Registers the game's components and signal receivers that level content may use in timeline
// templates (TimelineEventHandler, SpecialCaseOnOff), with the engine's own. Idempotent.
void RegisterContentComponents();

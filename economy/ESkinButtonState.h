#pragma once
// A skin button's state: the skin's status as last loaded, with the numbers of the skin statuses
// (SkinManager), and which offer a skin not yet opened shows.
#include <cstdint>

enum class ESkinButtonState : std::int32_t { NotOpened = 0, NotSelected = 1, Selected = 2 };

enum class ENotOpenedSkinButtonState : std::int32_t { Price = 0, WatchAd = 1, Locked = 2 };

#pragma once
// SameLook: whether two draw lists make the same picture — the same items in the same order, each
// of the same object and component, rectangle, transform, colour, opacity and content. What an
// item takes taps with does not change its look. The window draws a frame anew only when its list
// does not look like the one on screen (or something over it changed).
#include "engine/render/DrawList.h"

namespace app::window {

bool SameLook(const engine::DrawList& a, const engine::DrawList& b);

}  // namespace app::window

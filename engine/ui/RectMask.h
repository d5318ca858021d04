#pragma once
#include "engine/scene/Component.h"

namespace engine {

// Rectangle mask: what its object and everything below it draws shows only inside the object's
// rectangle on screen (a turned one: inside the upright box it spans); a mask within a mask shows
// what both let through. A part cut away takes no taps either.
class RectMask : public Component {};

}  // namespace engine

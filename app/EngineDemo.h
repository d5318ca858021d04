#pragma once
#include <ostream>

namespace app {

// A short headless run that shows the engine at work: a scene with a timeline, a routine and a
// tween, stepped at a fixed rate, printing what happens as JSON lines.
int RunEngineDemo(std::ostream& out);

}  // namespace app

#pragma once
// Which of SDL's renderers the window draws with.
//
// SDL's first choice is OpenGL. On a machine with no graphics device (a virtual machine, a build
// server, a virtual X server) that GL is Mesa's software rasteriser: a GL context that takes most
// of the window's start to create, compiles its shaders on the first frame, and keeps tens of
// megabytes of buffers, only to rasterise on the processor. SDL's own software renderer draws the
// same 2D scene (rectangles, scaled and tinted pictures, text, triangle meshes) into the window's
// shared-memory image, so there it is chosen. Where a graphics device exists, SDL chooses as usual.
// A user's own SDL_RENDER_DRIVER or SDL_FRAMEBUFFER_ACCELERATION wins over this choice.
#include <filesystem>
#include <string>

namespace app::window {

// Whether `devices` (normally /dev) holds a graphics device a GL driver could render on: a DRM
// node under dri/, or NVIDIA's own device nodes.
bool HasGraphicsDevice(const std::filesystem::path& devices);

// The renderer the window should ask SDL for: "software" without a graphics device, "" for SDL's
// own choice.
std::string PreferredRenderer(const std::filesystem::path& devices);

// Sets SDL's hints (at their lowest priority, so the environment's win) for PreferredRenderer of
// this machine. Before the window's renderer is created.
void ChooseRenderer();

}  // namespace app::window

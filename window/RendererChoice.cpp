/*
 * Looks for graphics device nodes under a given folder and, when none is found, hints SDL towards
 * its software renderer; otherwise it sets no hint at all.
 */
#include "window/RendererChoice.h"

#include <SDL.h>

namespace app::window {

bool HasGraphicsDevice(const std::filesystem::path& devices) {
  std::error_code ec;
  // The error_code forms keep a missing or unreadable dri folder from throwing: ec ends the loop,
  // and the NVIDIA nodes are still tried.
  for (std::filesystem::directory_iterator it(devices / "dri", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with("card") || name.starts_with("renderD")) return true;
  }
  return std::filesystem::exists(devices / "nvidia0", ec) || std::filesystem::exists(devices / "nvidiactl", ec);
}

std::string PreferredRenderer(const std::filesystem::path& devices) { return HasGraphicsDevice(devices) ? "" : "software"; }

void ChooseRenderer() {
  const std::string renderer = PreferredRenderer("/dev");
  if (renderer.empty()) return;
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, renderer.c_str(), SDL_HINT_DEFAULT);
  // The software renderer's frames go straight to the window's X image, not through a GL texture.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
}

}  // namespace app::window

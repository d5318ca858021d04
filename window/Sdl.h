#pragma once
// Owning handles for the SDL objects the window keeps, so every texture, surface, font, renderer and
// window is freed exactly once, in reverse order of its owner's members.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace app::window {

struct SdlDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

using WindowHandle = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TextureHandle = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SurfaceHandle = std::unique_ptr<SDL_Surface, SdlDeleter>;
using FontHandle = std::unique_ptr<TTF_Font, SdlDeleter>;

// SDL_Init / TTF_Init for one owner; the matching quits when it goes. `audio` is opened separately
// (WindowAudio), so a machine without sound still gets a window.
class SdlLibrary {
 public:
  SdlLibrary() = default;
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;
  ~SdlLibrary() {
    if (ttf_) TTF_Quit();
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  // Once per process, before a second thread starts (it sets the environment). The window takes no
  // typed text, so X's input method needs no compose table; unless the user names one, none is
  // read: libX11 otherwise parses the locale's whole table, thousands of lines a byte at a time,
  // inside SDL_Init, which was a sixth of the window's start.
  static void PrepareProcess() { setenv("XCOMPOSEFILE", "/dev/null", 0); }
  // False with SDL's message in `error`.
  bool Start(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("cannot start SDL video: ") + SDL_GetError();
      return false;
    }
    video_ = true;
    if (TTF_Init() != 0) {
      error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
      return false;
    }
    ttf_ = true;
    return true;
  }

 private:
  bool video_ = false;
  bool ttf_ = false;
};

}  // namespace app::window

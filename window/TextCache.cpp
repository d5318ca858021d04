/*
 * Turns label texts into textures and keeps them by text, face, size, wrap width and alignment.
 * Get looks a run up, or renders it through Render and uploads it; EndFrame ages the runs and
 * drops stale ones. A pointer from Get holds only until its run is dropped, so it should be
 * fetched anew each frame.
 */
#include "window/TextCache.h"

#include <algorithm>
#include <iterator>

namespace app::window {

SurfaceHandle TextCache::Render(FontLibrary& fonts, const RunLook& look, std::string* error) {
  if (look.text.empty() || look.pixelSize < 1) return nullptr;
  TTF_Font* font = fonts.Get(look.face, look.pixelSize, error);
  if (!font) return nullptr;
  // The alignment is a state of the font, which other texts share, so it is set before every
  // render.
  TTF_SetFontWrappedAlign(font, look.align == LineAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                : look.align == LineAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                 : TTF_WRAPPED_ALIGN_CENTER);
  SurfaceHandle surface(TTF_RenderUTF8_Blended_Wrapped(font, look.text.c_str(), SDL_Color{255, 255, 255, 255},
                                                       static_cast<Uint32>(std::max(0, look.wrapWidth))));
  if (!surface && error) *error = std::string("cannot render a text: ") + TTF_GetError();
  return surface;
}

const GlyphRun* TextCache::Get(const std::string& text, Face face, int pixelSize, int wrapWidth, LineAlign align) {
  if (text.empty() || pixelSize < 1) return nullptr;
  probe_.text.assign(text);
  probe_.face = face;
  probe_.pixelSize = pixelSize;
  // Negative widths become 0, so that -1 and 0 share one run.
  probe_.wrapWidth = wrapWidth < 0 ? 0 : wrapWidth;
  probe_.align = align;
  if (auto it = runs_.find(probe_); it != runs_.end()) {
    // Failed runs are stamped too, so a text asked for every frame is not tried again.
    it->second.lastUsed = frame_;
    return it->second.texture ? &it->second : nullptr;
  }
  std::string error;
  GlyphRun run;
  run.lastUsed = frame_;
  ++renders_;
  if (SurfaceHandle surface = Render(fonts_, RunLook{text, face, pixelSize, probe_.wrapWidth, align}, &error)) {
    run.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    run.width = surface->w;
    run.height = surface->h;
    if (run.texture) SDL_SetTextureBlendMode(run.texture.get(), SDL_BLENDMODE_BLEND);
    else error = std::string("cannot render a text: ") + SDL_GetError();
  }
  // A failure is kept too, so a text that cannot be shown is tried once, not every frame.
  if (!run.texture && errors_) errors_(error);
  // The key is copied in rather than moved, leaving the probe's text buffer for the next lookup.
  auto [it, inserted] = runs_.emplace(probe_, std::move(run));
  return it->second.texture ? &it->second : nullptr;
}

void TextCache::EndFrame() {
  ++frame_;
  if (frame_ % 60 != 0) return;
  for (auto it = runs_.begin(); it != runs_.end();)
    it = frame_ - it->second.lastUsed > kKeepFrames ? runs_.erase(it) : std::next(it);
}

}  // namespace app::window

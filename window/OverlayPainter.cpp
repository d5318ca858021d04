/*
 * Draws straight to the SDL renderer, in the order of the calls. The shape methods set blend mode
 * and colour themselves, so none depends on what an earlier call left behind. Text and Measure
 * take their sizes from the same cache, which lets a caller size a box first and then fill it.
 */
#include "window/OverlayPainter.h"

namespace app::window {

void OverlayPainter::Fill(const PixelRect& r, Rgba8 c) const {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  const SDL_FRect rect{r.x, r.y, r.w, r.h};
  SDL_RenderFillRectF(renderer_, &rect);
}

void OverlayPainter::Outline(const PixelRect& r, Rgba8 c) const {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  const SDL_FRect rect{r.x, r.y, r.w, r.h};
  SDL_RenderDrawRectF(renderer_, &rect);
}

void OverlayPainter::Line(float x0, float y0, float x1, float y1, Rgba8 c) const {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderDrawLineF(renderer_, x0, y0, x1, y1);
}

int OverlayPainter::Text(const std::string& text, float x, float y, Rgba8 c, int pixelSize, Face face, int maxWidth,
                         LineAlign align, int* height) const {
  const GlyphRun* run = texts_.Get(text, face, pixelSize, maxWidth, align);
  // Written even when there is no run, so a caller stacking lines never reads an unset height.
  if (height) *height = run ? run->height : 0;
  if (!run) return 0;
  // Colour is not part of the cache request, so one texture can serve several colours and must be
  // tinted again before each copy.
  SDL_SetTextureColorMod(run->texture.get(), c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(run->texture.get(), c.a);
  const SDL_FRect dst{x, y, static_cast<float>(run->width), static_cast<float>(run->height)};
  SDL_RenderCopyF(renderer_, run->texture.get(), nullptr, &dst);
  return run->width;
}

std::pair<int, int> OverlayPainter::Measure(const std::string& text, int pixelSize, Face face, int maxWidth) const {
  // Pass the same face, size and wrap width as the later Text call, or the sizes may differ.
  const GlyphRun* run = texts_.Get(text, face, pixelSize, maxWidth, LineAlign::Left);
  return run ? std::pair{run->width, run->height} : std::pair{0, 0};
}

}  // namespace app::window

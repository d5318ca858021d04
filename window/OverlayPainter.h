#pragma once
// OverlayPainter: the few strokes the tester overlays and the advert overlay are made of, in window
// pixels over the phone's picture: filled boxes, outlines and lines of text in the monospaced face
// (through the same text cache, so an unchanged line renders nothing new).
#include <string>

#include "window/PhoneView.h"
#include "window/TextCache.h"

namespace app::window {

struct Rgba8 {
  Uint8 r = 0, g = 0, b = 0, a = 255;
};

class OverlayPainter {
 public:
  OverlayPainter(SDL_Renderer* renderer, TextCache& texts) : renderer_(renderer), texts_(texts) {}

  void Fill(const PixelRect& r, Rgba8 c) const;
  void Outline(const PixelRect& r, Rgba8 c) const;
  void Line(float x0, float y0, float x1, float y1, Rgba8 c) const;
  // One line of text with its top-left corner at (x, y); returns its width in pixels (0 for none).
  // `face` Mono unless asked; `maxWidth` > 0 wraps it at that width.
  int Text(const std::string& text, float x, float y, Rgba8 c, int pixelSize = 13, Face face = Face::Mono,
           int maxWidth = 0, LineAlign align = LineAlign::Left, int* height = nullptr) const;
  // The size a text would take, without drawing it.
  std::pair<int, int> Measure(const std::string& text, int pixelSize = 13, Face face = Face::Mono, int maxWidth = 0) const;

  SDL_Renderer* sdl() const { return renderer_; }

 private:
  SDL_Renderer* renderer_;
  TextCache& texts_;
};

}  // namespace app::window

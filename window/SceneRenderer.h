#pragma once
// SceneRenderer: draws a draw list (engine/render/DrawList.h) and nothing else of the scene, back to
// front, into the phone's area of an SDL renderer.
//
// - Images: a sprite's picture (SpriteCache) or its flat colour, else a plain rectangle of the
//   image's colour, tinted by the colour, at the item's opacity, cut to the fill amount by its
//   method (FillShape). Texts: glyph runs from the TextCache, placed by their alignment, wrapped at
//   the rectangle's width. Skinned meshes: vertices skinned by the bone matrices (in perspective
//   when a camera sees them), triangles drawn with SDL_RenderGeometry in the item's colour, in
//   the mesh's order (no depth sorting).
// - An item under a mask (its clip) is drawn only within the clip's pixels.
// - Rotations come with each item's transform; items without one take the fast paths (a filled
//   rectangle, a texture copy).
// - Nothing is drawn for an item at opacity 0, a fill of 0, an empty text or a graphic of a kind
//   the list does not describe; inactive objects are not in the list at all.
// The renderer may be a window's or a software renderer on a surface (the pixel tests); both
// caches belong to it, so a renderer is made once per SDL renderer. Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "window/FontLibrary.h"
#include "window/PhoneView.h"
#include "window/SpriteCache.h"
#include "window/TextCache.h"
#include "engine/render/DrawList.h"

namespace app::window {

// A text item about to be drawn: its run, where it lands in pixels, and the look it was set in
// (after shrinking to fit). Its outline, if any, is already drawn; its letters are not yet.
struct TextSpot {
  const engine::DrawItem& item;
  const engine::TextDraw& text;
  const RunLook& look;
  const GlyphRun& run;
  SDL_FRect dst;
};
using TextHook = std::function<void(const TextSpot&)>;

struct DrawStats {
  int drawn = 0;    // items that put pixels on screen
  int skipped = 0;  // items with nothing to show (opacity 0, no fill, no text, unknown kind)
};

class SceneRenderer {
 public:
  SceneRenderer(SDL_Renderer* renderer, FontLibrary& fonts, std::filesystem::path assetsDir);
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Draws the list through the view, over what the phone's area holds (the caller clears it),
  // and nothing outside that area.
  // `beforeText`, when given, sees each text just before its letters are drawn (the layout lint
  // samples what lies under them there), and `afterText` just after (the lint keeps the letters as
  // drawn, to see what later pictures change of them).
  DrawStats Draw(const engine::DrawList& list, const PhoneView& view, const TextHook& beforeText = {}, const TextHook& afterText = {});
  // The run a text item is drawn with: at its own size, or, when the run would not fit its
  // rectangle, the largest size down to kFitFloor of it that fits (the floor size when none does).
  // Null when there is nothing to draw.
  const GlyphRun* FitRun(const engine::DrawItem& item, const engine::TextDraw& text, const PhoneView& view, RunLook& look);
  // Where a run lands for the item, in window pixels.
  static SDL_FRect RunPlace(const engine::DrawItem& item, const engine::TextDraw& text, const GlyphRun& run, const PhoneView& view);
  static constexpr float kFitFloor = 0.6f;
  // Ends a frame for the caches (see TextCache::EndFrame, SpriteCache::EndFrame).
  void EndFrame() {
    texts_.EndFrame();
    sprites_.EndFrame();
  }

  void SetErrorSink(std::function<void(const std::string&)> sink);
  SDL_Renderer* sdl() const { return renderer_; }
  TextCache& texts() { return texts_; }
  SpriteCache& sprites() { return sprites_; }

 private:
  bool DrawImage(const engine::DrawItem& item, const engine::ImageDraw& image, const PhoneView& view);
  bool DrawText(const engine::DrawItem& item, const engine::TextDraw& text, const PhoneView& view, const TextHook& beforeText,
                const TextHook& afterText);
  bool DrawMesh(const engine::DrawItem& item, const engine::MeshDraw& mesh, const PhoneView& view);
  SDL_Texture* PictureOf(const engine::MeshDraw& mesh, float alpha);

  SDL_Renderer* renderer_;
  TextCache texts_;
  SpriteCache sprites_;
  std::vector<SDL_Vertex> vertices_;  // reused frame after frame
  std::vector<int> indices_;
  std::vector<engine::Vec2> points_;
  std::vector<bool> seen_;  // a mesh's vertices in front of its camera
};

// The glyph run a text item is drawn with through the view; nothing for an item with no text to show.
std::optional<RunLook> RunFor(const engine::DrawItem& item, const engine::TextDraw& text, const PhoneView& view);

// An item's colour and opacity as SDL takes them.
SDL_Color ToSdl(engine::Color c, float alpha);

}  // namespace app::window

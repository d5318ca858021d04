#pragma once
// FrameLint: what a player could not read or hit on one frame, found on the frame itself. The draw
// list is drawn by the window's own renderer on a software surface at the device's resolution, and
// checked as it is drawn:
// - a text's box (where its glyph run lands, after any shrinking to fit) that overlaps another
//   text's, or a button the text is no part of;
// - a text cut (its run larger than its rectangle even at the smallest size it may shrink to) or
//   reaching outside the device's safe area;
// - a button smaller than 48 dp across either way;
// - a text under its contrast floor against what is drawn under its letters at the moment it is
//   drawn (4.5:1, or 3:1 for large text: 24 dp, or 18.7 dp bold), over most of its letters;
// - a picture (an image or a mesh) drawn over a text's letters after them: an icon on a label, an
//   effect passing over a caption. The text's own face (an image on its own object) is its plate;
//   what a later picture leaves unchanged (a fade to nearly nothing, the clear part of an icon's
//   square) does not count, so the letters as drawn are held against the finished frame;
// - at a decision, the hero's figure covered by the screen's pictures for more than a quarter.
// Only what a player sees counts: a text wholly under a later picture that takes taps (a panel's
// backdrop over the menu, a card), or a button under one, is left out, and so is a text fading
// below a fifth.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "window/FontLibrary.h"
#include "window/Sdl.h"
#include "engine/render/DrawList.h"
#include "engine/services/DeviceProfile.h"

namespace app::window {

class SceneRenderer;
class OverlayPainter;

struct LintFinding {
  std::string check;   // "overlap", "over-button", "cut", "outside-safe-area", "small-target", "contrast", "picture-over-text",
                       // "hero-covered"
  std::string path;    // the object at fault
  std::string detail;  // what was measured, in the player's terms
};

// The contrast ratio of two colours (WCAG's relative luminance of 8-bit sRGB), 1 to 21.
double ContrastRatio(const SDL_Color& a, const SDL_Color& b);

class FrameLint {
 public:
  FrameLint(FontLibrary& fonts, std::filesystem::path assetsDir);
  ~FrameLint();
  FrameLint(const FrameLint&) = delete;
  FrameLint& operator=(const FrameLint&) = delete;

  // Draws the list at the device's resolution (with the phone's own bars over it) and returns what
  // it finds; `decision`: the player is choosing, so the hero must show. Throws std::runtime_error
  // when no software surface can be made.
  std::vector<LintFinding> Check(const engine::DrawList& list, const engine::DeviceProfile& device, bool decision);
  // The frame the last Check drew; null before the first.
  SDL_Surface* frame() const { return surface_.get(); }

 private:
  void Prepare(int width, int height);

  FontLibrary& fonts_;
  std::filesystem::path assetsDir_;
  SurfaceHandle surface_;
  RendererHandle renderer_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<OverlayPainter> painter_;
};

}  // namespace app::window

#pragma once
// TextCache: the glyph runs of the labels on screen, each rendered once per change. A run is the
// label's text set in one face and pixel size, broken into lines at a width (0: only at line
// breaks) and aligned within them, rendered white into a texture; the label's colour and opacity are
// applied when it is drawn, so a tint or a fade renders nothing new. A run unused for a few seconds of
// frames is let go, so counters that change every second do not pile up textures.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "window/FontLibrary.h"
#include "window/Sdl.h"

namespace app::window {

enum class LineAlign { Left, Center, Right };

// What a glyph run is made of: a text set in one face and pixel size, broken at a width.
struct RunLook {
  std::string text;
  Face face = Face::Sans;
  int pixelSize = 0, wrapWidth = 0;
  LineAlign align = LineAlign::Center;
};

struct GlyphRun {
  TextureHandle texture;
  int width = 0, height = 0;
  std::uint64_t lastUsed = 0;
};

class TextCache {
 public:
  // Frames a run may go unused before it is let go.
  static constexpr std::uint64_t kKeepFrames = 180;

  TextCache(SDL_Renderer* renderer, FontLibrary& fonts) : renderer_(renderer), fonts_(fonts) {}
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The run for the text; null for an empty text, a size below one pixel or a font that fails (its
  // message goes to the error sink once per failing face and size).
  const GlyphRun* Get(const std::string& text, Face face, int pixelSize, int wrapWidth, LineAlign align);
  // Ends a frame: runs unused for kKeepFrames frames are let go (looked at once a second).
  void EndFrame();

  // The run's pixels, white; null for an empty text or a face that cannot be opened.
  static SurfaceHandle Render(FontLibrary& fonts, const RunLook& look, std::string* error = nullptr);

  void SetErrorSink(std::function<void(const std::string&)> sink) { errors_ = std::move(sink); }
  // Texts rendered since the cache was made: one per change of a label.
  std::uint64_t renders() const { return renders_; }
  std::size_t size() const { return runs_.size(); }

 private:
  struct Key {
    std::string text;
    Face face;
    int pixelSize, wrapWidth;
    LineAlign align;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      std::size_t h = std::hash<std::string>()(k.text);
      for (int part : {static_cast<int>(k.face), k.pixelSize, k.wrapWidth, static_cast<int>(k.align)})
        h = h * 1000003u ^ static_cast<std::size_t>(part);
      return h;
    }
  };

  SDL_Renderer* renderer_;
  FontLibrary& fonts_;
  std::unordered_map<Key, GlyphRun, KeyHash> runs_;
  std::function<void(const std::string&)> errors_;
  std::uint64_t frame_ = 0;
  std::uint64_t renders_ = 0;
  Key probe_;  // reused for lookups, so a hit copies no key
};

}  // namespace app::window

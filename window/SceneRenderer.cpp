#include "window/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "window/FillShape.h"
#include "engine/render/MeshPoints.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Selectable.h"

namespace app::window {

namespace {

// Opacity below half a step of 8 bits puts nothing on screen.
constexpr float kInvisible = 0.5f / 255;

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

SDL_FRect ToFRect(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

SDL_FPoint ToFPoint(engine::Vec2 p) { return {p.x, p.y}; }

LineAlign AlignOf(engine::TextAnchor anchor) {
  switch (static_cast<int>(anchor) % 3) {
    case 0: return LineAlign::Left;
    case 2: return LineAlign::Right;
    default: return LineAlign::Center;
  }
}

// 0 upper, 1 middle, 2 lower.
int RowOf(engine::TextAnchor anchor) { return static_cast<int>(anchor) / 3; }

}  // namespace

SDL_Color ToSdl(engine::Color c, float alpha) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(alpha)}; }

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, FontLibrary& fonts, std::filesystem::path assetsDir)
    : renderer_(renderer), texts_(renderer, fonts), sprites_(renderer, std::move(assetsDir)) {}

void SceneRenderer::SetErrorSink(std::function<void(const std::string&)> sink) {
  texts_.SetErrorSink(sink);
  sprites_.SetErrorSink(std::move(sink));
}

DrawStats SceneRenderer::Draw(const engine::DrawList& list, const PhoneView& view, const TextHook& beforeText, const TextHook& afterText) {
  DrawStats stats;
  // Only a letterboxed phone needs a clip (the window's edge is the phone's otherwise), and a clip
  // costs the renderer a break in its batch of draws.
  const PixelRect screen = view.Screen();
  const SDL_Rect clip{static_cast<int>(std::floor(screen.x)), static_cast<int>(std::floor(screen.y)),
                      static_cast<int>(std::ceil(screen.w)), static_cast<int>(std::ceil(screen.h))};
  const bool letterboxed = clip.x > 0 || clip.y > 0 || clip.w < view.pixelWidth() || clip.h < view.pixelHeight();
  if (letterboxed) SDL_RenderSetClipRect(renderer_, &clip);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  for (const engine::DrawItem& item : list.items) {
    bool drew = false;
    // A masked item is drawn through its mask's pixels, within the phone's own clip.
    std::optional<SDL_Rect> masked;
    if (item.clip) {
      const PixelRect p = view.ToPixels(*item.clip);
      const int x0 = static_cast<int>(std::lround(p.x)), y0 = static_cast<int>(std::lround(p.y));
      const SDL_Rect area{x0, y0, static_cast<int>(std::lround(p.x + p.w)) - x0, static_cast<int>(std::lround(p.y + p.h)) - y0};
      SDL_Rect shown{0, 0, 0, 0};
      masked = area.w > 0 && area.h > 0 && SDL_IntersectRect(&area, &clip, &shown) ? shown : SDL_Rect{0, 0, 0, 0};
    }
    if (item.alpha >= kInvisible && (!masked || masked->w > 0)) {
      if (masked) SDL_RenderSetClipRect(renderer_, &*masked);
      if (auto* image = std::get_if<engine::ImageDraw>(&item.content))
        drew = DrawImage(item, *image, view);
      else if (auto* text = std::get_if<engine::TextDraw>(&item.content))
        drew = DrawText(item, *text, view, beforeText, afterText);
      else if (auto* mesh = std::get_if<engine::MeshDraw>(&item.content))
        drew = DrawMesh(item, *mesh, view);
      if (masked) SDL_RenderSetClipRect(renderer_, letterboxed ? &clip : nullptr);
    }
    ++(drew ? stats.drawn : stats.skipped);
  }
  if (letterboxed) SDL_RenderSetClipRect(renderer_, nullptr);
  return stats;
}

namespace {

// A button that cannot act (its own flag off: continue with money the player cannot pay) shows its
// face in grey of the same lightness, so its caption reads as well as before and the player sees it
// is dead; the price on it stays.
engine::Color DeadFace(engine::Color c) {
  const float grey = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
  return {grey, grey, grey, c.a};
}

bool IsDeadButtonFace(const engine::DrawItem& item) {
  const engine::Selectable* button = item.hit.receiver;
  return button && &button->gameObject() == item.object && !button->interactable;
}

}  // namespace

bool SceneRenderer::DrawImage(const engine::DrawItem& item, const engine::ImageDraw& image, const PhoneView& view) {
  SDL_Texture* texture = nullptr;
  engine::Color colour = IsDeadButtonFace(item) ? DeadFace(item.color) : item.color;
  float alpha = item.alpha;
  if (image.sprite) {
    const float pixels = view.scale() * item.transform.ScaleFactor();
    texture = sprites_.Get(*image.sprite, item.rect.width * pixels, item.rect.height * pixels);
    if (!texture) {
      const engine::Color& flat = image.sprite->color;
      colour = {colour.r * flat.r, colour.g * flat.g, colour.b * flat.b, 1};
      alpha *= flat.a;
      if (alpha < kInvisible) return false;
    }
  }
  const SDL_Color c = ToSdl(colour, alpha);
  if (image.fillAmount >= 1 && item.transform.IsIdentity()) {
    const SDL_FRect dst = ToFRect(view.ToPixels(item.rect));
    if (texture) {
      SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(texture, c.a);
      SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
    } else {
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
      SDL_RenderFillRectF(renderer_, &dst);
    }
    return true;
  }
  const std::vector<UnitTriangle> shape = FillShape(image.fillMethod, image.fillAmount, image.fillFromEnd);
  if (shape.empty()) return false;
  vertices_.clear();
  const engine::Rect& r = item.rect;
  for (const UnitTriangle& t : shape)
    for (const engine::Vec2& u : t.p) {
      const engine::Vec2 laidOut{r.x + u.x * r.width, r.y + u.y * r.height};
      vertices_.push_back(SDL_Vertex{ToFPoint(view.ToPixel(item.transform.Apply(laidOut))), c, SDL_FPoint{u.x, 1 - u.y}});
    }
  if (texture) {
    // The vertices carry the tint; the texture's own modulation stays neutral.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
  }
  SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0);
  return true;
}

std::optional<RunLook> RunFor(const engine::DrawItem& item, const engine::TextDraw& text, const PhoneView& view) {
  const float unit = view.scale() * item.transform.ScaleFactor();  // pixels per layout unit here
  const int pixelSize = static_cast<int>(std::lround(text.fontSize * unit));
  if (text.text.empty() || pixelSize < 1) return std::nullopt;
  const int wrap = text.wrap ? std::max(1, static_cast<int>(std::floor(item.rect.width * unit))) : 0;
  return RunLook{text.text, text.bold ? Face::SansBold : Face::Sans, pixelSize, wrap, AlignOf(text.alignment)};
}

const GlyphRun* SceneRenderer::FitRun(const engine::DrawItem& item, const engine::TextDraw& text, const PhoneView& view, RunLook& look) {
  const std::optional<RunLook> nominal = RunFor(item, text, view);
  if (!nominal) return nullptr;
  look = *nominal;
  const GlyphRun* run = texts_.Get(look.text, look.face, look.pixelSize, look.wrapWidth, look.align);
  const float unit = view.scale() * item.transform.ScaleFactor();
  const float roomW = item.rect.width * unit + 1, roomH = item.rect.height * unit + 1;
  const int floor = std::max(1, static_cast<int>(std::lround(nominal->pixelSize * kFitFloor)));
  // Wrapped text grows downwards, so its height tells; a single line grows sideways.
  const auto fits = [&](const GlyphRun* r) { return !r || (r->height <= roomH && (look.wrapWidth > 0 || r->width <= roomW)); };
  while (run && !fits(run) && look.pixelSize > floor) {
    look.pixelSize = std::max(floor, static_cast<int>(std::floor(look.pixelSize * 0.9f)));
    run = texts_.Get(look.text, look.face, look.pixelSize, look.wrapWidth, look.align);
  }
  return run;
}

SDL_FRect SceneRenderer::RunPlace(const engine::DrawItem& item, const engine::TextDraw& text, const GlyphRun& run, const PhoneView& view) {
  const float unit = view.scale() * item.transform.ScaleFactor();
  // The run's box in layout units, placed in the rectangle by the alignment.
  const engine::Rect& r = item.rect;
  const float w = static_cast<float>(run.width) / unit, h = static_cast<float>(run.height) / unit;
  const LineAlign column = AlignOf(text.alignment);
  const float x = column == LineAlign::Left ? r.x : column == LineAlign::Right ? r.x + r.width - w : r.x + (r.width - w) / 2;
  const int row = RowOf(text.alignment);
  const float top = row == 0 ? r.y + r.height : row == 2 ? r.y + h : r.y + (r.height + h) / 2;
  const engine::Vec2 centre = view.ToPixel(item.transform.Apply({x + w / 2, top - h / 2}));
  return SDL_FRect{std::round(centre.x - static_cast<float>(run.width) / 2), std::round(centre.y - static_cast<float>(run.height) / 2),
                   static_cast<float>(run.width), static_cast<float>(run.height)};
}

bool SceneRenderer::DrawText(const engine::DrawItem& item, const engine::TextDraw& text, const PhoneView& view, const TextHook& beforeText,
                             const TextHook& afterText) {
  RunLook look;
  const GlyphRun* run = FitRun(item, text, view, look);
  if (!run) return false;
  const SDL_FRect dst = RunPlace(item, text, *run, view);
  const auto copy = [&](const SDL_FRect& at) {
    if (item.transform.IsIdentity())
      SDL_RenderCopyF(renderer_, run->texture.get(), nullptr, &at);
    else
      SDL_RenderCopyExF(renderer_, run->texture.get(), nullptr, &at, -item.transform.RotationDegrees(), nullptr, SDL_FLIP_NONE);
  };
  // The edge: the letters drawn in its colour at eight offsets round them, under the letters.
  const float edge = text.outlineWidth * view.scale() * item.transform.ScaleFactor();
  if (edge > 0 && text.outline.a * item.alpha >= kInvisible) {
    const SDL_Color e = ToSdl(text.outline, text.outline.a * item.alpha);
    SDL_SetTextureColorMod(run->texture.get(), e.r, e.g, e.b);
    SDL_SetTextureAlphaMod(run->texture.get(), e.a);
    const float d = std::max(1.0f, std::round(edge)), k = std::max(1.0f, std::round(edge * 0.7f));
    for (const auto& [dx, dy] : {std::pair{d, 0.0f}, {-d, 0.0f}, {0.0f, d}, {0.0f, -d}, {k, k}, {-k, k}, {k, -k}, {-k, -k}})
      copy(SDL_FRect{dst.x + dx, dst.y + dy, dst.w, dst.h});
  }
  if (beforeText) beforeText(TextSpot{item, text, look, *run, dst});
  const SDL_Color c = ToSdl(item.color, item.alpha);
  SDL_SetTextureColorMod(run->texture.get(), c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(run->texture.get(), c.a);
  copy(dst);
  if (afterText) afterText(TextSpot{item, text, look, *run, dst});
  return true;
}

bool SceneRenderer::DrawMesh(const engine::DrawItem& item, const engine::MeshDraw& draw, const PhoneView& view) {
  const engine::Mesh& mesh = *draw.mesh;
  const std::size_t count = mesh.vertices.size();
  const SDL_Color c = ToSdl(item.color, item.alpha);
  const bool coloured = mesh.colors.size() == count;
  engine::MeshScreenPoints(item, draw, points_, seen_);
  vertices_.clear();
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const SDL_Color own = coloured && i < count ? ToSdl(mesh.colors[i], item.alpha * mesh.colors[i].a) : c;
    vertices_.push_back(SDL_Vertex{ToFPoint(view.ToPixel(points_[i])), own, SDL_FPoint{0, 0}});
  }
  indices_.clear();
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const int a = mesh.triangles[t], b = mesh.triangles[t + 1], d = mesh.triangles[t + 2];
    const auto inside = [count](int index) { return index >= 0 && static_cast<std::size_t>(index) < count; };
    if (!inside(a) || !inside(b) || !inside(d)) continue;  // a broken triangle is left out, not read past the vertices
    // A triangle reaching behind the camera's near plane is left out whole (no clipping).
    if (!seen_[static_cast<std::size_t>(a)] || !seen_[static_cast<std::size_t>(b)] || !seen_[static_cast<std::size_t>(d)]) continue;
    indices_.insert(indices_.end(), {a, b, d});
  }
  if (indices_.empty()) return false;
  SDL_Texture* texture = PictureOf(draw, item.alpha);
  SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                     static_cast<int>(indices_.size()));
  return true;
}

// The mesh's picture at the size its placed vertices cover on screen, with each vertex taking its
// uv and an untinted colour; null (the flat colour stays) for a mesh without picture or uv, or a
// picture that cannot be loaded.
SDL_Texture* SceneRenderer::PictureOf(const engine::MeshDraw& draw, float alpha) {
  const engine::Mesh& mesh = *draw.mesh;
  if (!draw.picture || mesh.uv.size() != vertices_.size() || vertices_.empty()) return nullptr;
  float left = vertices_[0].position.x, right = left, bottom = vertices_[0].position.y, top = bottom;
  for (const SDL_Vertex& v : vertices_) {
    left = std::min(left, v.position.x), right = std::max(right, v.position.x);
    bottom = std::min(bottom, v.position.y), top = std::max(top, v.position.y);
  }
  SDL_Texture* texture = sprites_.Get(*draw.picture, right - left, top - bottom);
  if (!texture) return nullptr;
  const SDL_Color plain = ToSdl(engine::Color{1, 1, 1, 1}, alpha);
  for (std::size_t i = 0; i < vertices_.size(); ++i) {
    vertices_[i].color = plain;
    vertices_[i].tex_coord = SDL_FPoint{mesh.uv[i].x, 1 - mesh.uv[i].y};
  }
  // The vertices carry the alpha; the texture's own modulation stays neutral.
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  return texture;
}

}  // namespace app::window

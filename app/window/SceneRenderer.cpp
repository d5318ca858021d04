/*
 * Turns a frame's draw list into SDL calls in list order, so later items cover earlier ones. Draw
 * sends each item with visible opacity down the path for its content, which maps layout positions
 * (y grows upward) through the item's transform, or a mesh's projection, and then through the
 * PhoneView into window pixels. Textures come from the text and sprite caches and are shared
 * between draws, so each path sets colour and alpha modulation before using one. For meshes the
 * placed vertices are stored first, and PictureOf then measures and rewrites them before they are
 * sent.
 */
#include "app/window/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "app/window/FillShape.h"

namespace app::window {

namespace {

// Opacity below half a step of 8 bits puts nothing on screen.
constexpr float kInvisible = 0.5f / 255;

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

SDL_FRect ToFRect(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

SDL_FPoint ToFPoint(engine::Vec2 p) { return {p.x, p.y}; }

// Anchors run row by row, three to a row: value 5 has remainder 2 (right) here and quotient 1
// (middle) in RowOf.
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

// The alpha argument replaces c.a, which is ignored, so a caller that wants the colour's own alpha
// must multiply it in.
SDL_Color ToSdl(engine::Color c, float alpha) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(alpha)}; }

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, FontLibrary& fonts, std::filesystem::path assetsDir)
    : renderer_(renderer), texts_(renderer, fonts), sprites_(renderer, std::move(assetsDir)) {}

// The first cache gets a copy; moving is left to the last use, or the other would receive an empty
// function.
void SceneRenderer::SetErrorSink(std::function<void(const std::string&)> sink) {
  texts_.SetErrorSink(sink);
  sprites_.SetErrorSink(std::move(sink));
}

DrawStats SceneRenderer::Draw(const engine::DrawList& list, const PhoneView& view) {
  DrawStats stats;
  // Only a letterboxed phone needs a clip (the window's edge is the phone's otherwise), and a clip
  // costs the renderer a break in its batch of draws.
  const PixelRect screen = view.Screen();
  const SDL_Rect clip{static_cast<int>(std::floor(screen.x)), static_cast<int>(std::floor(screen.y)),
                      static_cast<int>(std::ceil(screen.w)), static_cast<int>(std::ceil(screen.h))};
  const bool letterboxed = clip.x > 0 || clip.y > 0 || clip.w < view.pixelWidth() || clip.h < view.pixelHeight();
  if (letterboxed) SDL_RenderSetClipRect(renderer_, &clip);
  // Covers flat rectangles and untextured geometry; textures carry their own blend mode.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  for (const engine::DrawItem& item : list.items) {
    bool drew = false;
    if (item.alpha >= kInvisible) {
      if (auto* image = std::get_if<engine::ImageDraw>(&item.content))
        drew = DrawImage(item, *image, view);
      else if (auto* text = std::get_if<engine::TextDraw>(&item.content))
        drew = DrawText(item, *text, view);
      else if (auto* mesh = std::get_if<engine::MeshDraw>(&item.content))
        drew = DrawMesh(item, *mesh, view);
    }
    // Skipped also counts items whose path returned false, such as empty text or an image filled
    // to nothing.
    ++(drew ? stats.drawn : stats.skipped);
  }
  // The clip is renderer state and would otherwise cut whatever is drawn after the list.
  if (letterboxed) SDL_RenderSetClipRect(renderer_, nullptr);
  return stats;
}

bool SceneRenderer::DrawImage(const engine::DrawItem& item, const engine::ImageDraw& image, const PhoneView& view) {
  SDL_Texture* texture = nullptr;
  engine::Color colour = item.color;
  float alpha = item.alpha;
  if (image.sprite) {
    // The sprite is asked for at its size in window pixels, with both the phone's scale and the
    // item's own included.
    const float pixels = view.scale() * item.transform.ScaleFactor();
    texture = sprites_.Get(*image.sprite, item.rect.width * pixels, item.rect.height * pixels);
    if (!texture) {
      // Without a texture the sprite's flat colour is multiplied into the tint. Item alpha 0.5
      // with flat alpha 0.5 leaves 0.25, and the product can fall below the visible limit, so it
      // is tested again.
      const engine::Color& flat = image.sprite->color;
      colour = {colour.r * flat.r, colour.g * flat.g, colour.b * flat.b, 1};
      alpha *= flat.a;
      if (alpha < kInvisible) return false;
    }
  }
  const SDL_Color c = ToSdl(colour, alpha);
  // A full, untransformed image stays an upright rectangle and needs one copy or fill; a partial
  // fill or a transform needs triangles.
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
      // Fill shapes live in the unit square: u.x = 0.25 in a rectangle at x 100, 40 wide, lands at
      // 110. The same u serves as texture coordinate, with y flipped because texture rows run
      // downward, so a partial fill crops the picture rather than squeezing it.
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
  // Zero means no wrapping, so a wrapped box narrower than one pixel is held at 1 instead of
  // turning into an unwrapped line.
  const int wrap = text.wrap ? std::max(1, static_cast<int>(std::floor(item.rect.width * unit))) : 0;
  return RunLook{text.text, text.bold ? Face::SansBold : Face::Sans, pixelSize, wrap, AlignOf(text.alignment)};
}

bool SceneRenderer::DrawText(const engine::DrawItem& item, const engine::TextDraw& text, const PhoneView& view) {
  const std::optional<RunLook> look = RunFor(item, text, view);
  if (!look) return false;
  const GlyphRun* run = texts_.Get(look->text, look->face, look->pixelSize, look->wrapWidth, look->align);
  if (!run) return false;
  // Must match the unit in RunFor, which sized the run in pixels; it cannot be zero here, since
  // RunFor rejects sizes that round to 0.
  const float unit = view.scale() * item.transform.ScaleFactor();
  // The run's box in layout units, placed in the rectangle by the alignment.
  const engine::Rect& r = item.rect;
  const float w = static_cast<float>(run->width) / unit, h = static_cast<float>(run->height) / unit;
  const LineAlign column = AlignOf(text.alignment);
  const float x = column == LineAlign::Left ? r.x : column == LineAlign::Right ? r.x + r.width - w : r.x + (r.width - w) / 2;
  const int row = RowOf(text.alignment);
  // This is the run's upper edge. In a box from y 0 to 100, a run 20 high gets 100, 60 or 20 for
  // upper, middle or lower, so its centre is at 90, 50 or 10.
  const float top = row == 0 ? r.y + r.height : row == 2 ? r.y + h : r.y + (r.height + h) / 2;
  const engine::Vec2 centre = view.ToPixel(item.transform.Apply({x + w / 2, top - h / 2}));
  // Rounding to whole pixels keeps the glyphs from being resampled between pixels when the run is
  // not rotated.
  const SDL_FRect dst{std::round(centre.x - static_cast<float>(run->width) / 2), std::round(centre.y - static_cast<float>(run->height) / 2),
                      static_cast<float>(run->width), static_cast<float>(run->height)};
  const SDL_Color c = ToSdl(item.color, item.alpha);
  SDL_SetTextureColorMod(run->texture.get(), c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(run->texture.get(), c.a);
  // The run was already rendered at the scaled size, so only rotation remains. It turns about the
  // middle of dst, the point transformed above, and the sign flips because SDL's positive angles
  // are clockwise.
  if (item.transform.IsIdentity())
    SDL_RenderCopyF(renderer_, run->texture.get(), nullptr, &dst);
  else
    SDL_RenderCopyExF(renderer_, run->texture.get(), nullptr, &dst, -item.transform.RotationDegrees(), nullptr, SDL_FLIP_NONE);
  return true;
}

bool SceneRenderer::DrawMesh(const engine::DrawItem& item, const engine::MeshDraw& draw, const PhoneView& view) {
  const engine::Mesh& mesh = *draw.mesh;
  const std::size_t count = mesh.vertices.size();
  // Skinning needs one weight set per vertex and at least one bone; otherwise the vertices are
  // used as they are.
  const bool weighted = mesh.boneWeights.size() == count && !draw.bones.empty();
  const SDL_Color c = ToSdl(item.color, item.alpha);
  const engine::Vec2 origin = item.rect.Center();
  const bool coloured = mesh.colors.size() == count;
  const std::optional<engine::MeshProjection>& projection = draw.projection;
  vertices_.clear();
  seen_.assign(count, true);
  for (std::size_t i = 0; i < count; ++i) {
    const engine::Vec3& v = mesh.vertices[i];
    engine::Vec3 p = v;
    if (weighted) {
      engine::Vec3 sum;
      float total = 0;
      const engine::BoneWeight& bw = mesh.boneWeights[i];
      for (int k = 0; k < 4; ++k) {
        const int bone = bw.bones[static_cast<std::size_t>(k)];
        const float weight = bw.weights[static_cast<std::size_t>(k)];
        if (weight == 0 || bone < 0 || static_cast<std::size_t>(bone) >= draw.bones.size()) continue;
        sum = sum + draw.bones[static_cast<std::size_t>(bone)].MultiplyPoint(v) * weight;
        total += weight;
      }
      // Dividing by the weight actually used keeps the vertex in place when a bone was skipped:
      // weights 0.5 and 0.25 are divided by 0.75. With no usable bone the unskinned position
      // stays.
      if (total > 0) p = sum * (1 / total);
    }
    engine::Vec2 onScreen;
    if (projection) {
      const std::optional<engine::Vec2> projected = projection->Project(p);
      // A vertex that cannot be projected is still stored, so that indices, uv and seen_ keep
      // matching the mesh's numbering.
      seen_[i] = projected.has_value();
      if (projected) onScreen = *projected;
    } else {
      onScreen = item.transform.Apply({origin.x + p.x, origin.y + p.y});
    }
    // A vertex colour replaces the item's colour, but its alpha is multiplied by the item's.
    const SDL_Color own = coloured ? ToSdl(mesh.colors[i], item.alpha * mesh.colors[i].a) : c;
    vertices_.push_back(SDL_Vertex{ToFPoint(view.ToPixel(onScreen)), own, SDL_FPoint{0, 0}});
  }
  indices_.clear();
  // One or two leftover indices are ignored: 8 indices give two triangles.
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const int a = mesh.triangles[t], b = mesh.triangles[t + 1], d = mesh.triangles[t + 2];
    const auto inside = [count](int index) { return index >= 0 && static_cast<std::size_t>(index) < count; };
    if (!inside(a) || !inside(b) || !inside(d)) continue;  // a broken triangle is left out, not read past the vertices
    // A triangle reaching behind the camera's near plane is left out whole (no clipping).
    if (!seen_[static_cast<std::size_t>(a)] || !seen_[static_cast<std::size_t>(b)] || !seen_[static_cast<std::size_t>(d)]) continue;
    indices_.insert(indices_.end(), {a, b, d});
  }
  if (indices_.empty()) return false;
  // Must follow the placing of the vertices and precede the draw, because it measures them and may
  // overwrite their colours and uv.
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
  // Returning before the loop below leaves the flat vertex colours intact for the untextured draw.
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

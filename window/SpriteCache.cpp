/*
 * Keeps one texture per picture, made on first use by Get or ahead of time by Adopt, both of which
 * end in Store. Each use stamps the entry with the current frame, and EndFrame advances that count
 * and drops entries left unused too long.
 */
#include "window/SpriteCache.h"

#include <iterator>

namespace app::window {

SpriteCache::Entry& SpriteCache::Store(const engine::Sprite& sprite, DecodedPicture picture) {
  Entry entry;
  entry.lastUsed = frame_;
  entry.png = sprite.png;
  entry.sourceWidth = picture.sourceWidth;
  entry.sourceHeight = picture.sourceHeight;
  if (picture.surface) {
    entry.texture.reset(SDL_CreateTextureFromSurface(renderer_, picture.surface.get()));
    entry.width = picture.surface->w;
    entry.height = picture.surface->h;
  }
  if (entry.texture)
    SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
  else if (errors_)
    errors_((picture.error.empty() ? "sprite '" + sprite.name + "': no texture (" + SDL_GetError() + ")" : picture.error) +
            "; drawn as its flat colour");
  // Replaces an earlier, smaller entry under the same key, so a texture pointer from an older Get
  // must not be kept.
  Entry& stored = textures_[KeyOf(sprite)];
  stored = std::move(entry);
  return stored;
}

SDL_Texture* SpriteCache::Get(const engine::Sprite& sprite, float drawnWidth, float drawnHeight) {
  if (!sprite.png && sprite.file.empty()) return nullptr;
  if (auto it = textures_.find(KeyOf(sprite)); it != textures_.end()) {
    Entry& e = it->second;
    e.lastUsed = frame_;
    // A failed picture stays cached without a texture, which stops it being decoded and reported
    // every frame.
    if (!e.texture) return nullptr;
    const auto [w, h] = TextureSizeFor(e.sourceWidth, e.sourceHeight, drawnWidth, drawnHeight);
    // Both sides must fit: a 64x64 texture serves a needed 32x32, but a needed 65x40 makes it
    // again.
    if (w <= e.width && h <= e.height) return e.texture.get();
    // Drawn larger than its texture was made for: made again, larger.
  }
  ++loads_;
  return Store(sprite, DecodePicture(sprite, assetsDir_, drawnWidth, drawnHeight)).texture.get();
}

void SpriteCache::Adopt(const engine::SpriteRef& sprite, DecodedPicture picture) {
  if (!sprite || textures_.contains(KeyOf(*sprite))) return;
  ++loads_;
  Store(*sprite, std::move(picture));
}

void SpriteCache::EndFrame() {
  ++frame_;
  if (frame_ % 60 != 0) return;
  for (auto it = textures_.begin(); it != textures_.end();)
    it = frame_ - it->second.lastUsed > kKeepFrames ? textures_.erase(it) : std::next(it);
}

}  // namespace app::window

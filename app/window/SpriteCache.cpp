/*
 * Loads sprite pictures as SDL textures on first use and keeps them between frames. Get finds or
 * loads an entry and stamps it with the current frame; EndFrame advances that count and drops
 * entries left unused too long.
 */
#include "app/window/SpriteCache.h"

#include <SDL_image.h>

#include <iterator>

namespace app::window {

SDL_Texture* SpriteCache::Get(const engine::Sprite& sprite) {
  if (!sprite.png && sprite.file.empty()) return nullptr;
  const Key key = sprite.png ? Key(sprite.png.get()) : Key(sprite.file);
  if (auto it = textures_.find(key); it != textures_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture.get();
  }
  ++loads_;
  Entry entry;
  entry.lastUsed = frame_;
  std::string from;
  if (sprite.png) {
    // Holding the picture keeps its address, which is the key, from being reused by another one.
    entry.png = sprite.png;
    from = "its pack's picture";
    entry.texture.reset(IMG_LoadTexture_RW(renderer_, SDL_RWFromConstMem(sprite.png->data(), static_cast<int>(sprite.png->size())), 1));
  } else {
    const std::filesystem::path path = assetsDir_ / sprite.file;
    from = path.string();
    entry.texture.reset(IMG_LoadTexture(renderer_, path.c_str()));
  }
  if (entry.texture)
    SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
  else if (errors_)
    errors_("sprite '" + sprite.name + "': cannot load " + from + " (" + IMG_GetError() + "); drawn as its flat colour");
  // A failed load is stored as null, so it is not retried on each draw.
  return textures_.emplace(key, std::move(entry)).first->second.texture.get();
}

void SpriteCache::EndFrame() {
  ++frame_;
  // Sweeping only every 60th frame means an entry can outlive kKeepFrames by up to 59 frames.
  if (frame_ % 60 != 0) return;
  for (auto it = textures_.begin(); it != textures_.end();)
    it = frame_ - it->second.lastUsed > kKeepFrames ? textures_.erase(it) : std::next(it);
}

}  // namespace app::window

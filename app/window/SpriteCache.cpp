#include "app/window/SpriteCache.h"

#include <SDL_image.h>

namespace app::window {

SDL_Texture* SpriteCache::Get(const engine::Sprite& sprite) {
  if (sprite.file.empty()) return nullptr;
  if (auto it = textures_.find(sprite.file); it != textures_.end()) return it->second.get();
  const std::filesystem::path path = assetsDir_ / sprite.file;
  ++loads_;
  TextureHandle texture(IMG_LoadTexture(renderer_, path.c_str()));
  if (texture) {
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  } else if (errors_) {
    errors_("sprite '" + sprite.name + "': cannot load " + path.string() + " (" + IMG_GetError() + "); drawn as its flat colour");
  }
  return textures_.emplace(sprite.file, std::move(texture)).first->second.get();
}

}  // namespace app::window

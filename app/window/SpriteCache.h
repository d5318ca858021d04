#pragma once
// SpriteCache: the textures of the sprites that have a picture file, each file loaded once (through
// SDL2_image, PNG and the other formats it reads) and kept while the window lives. Files are named
// relative to the app's built-in files folder. A file that cannot be read is tried once: its sprite
// is then drawn as its flat colour, and the reason goes to the error sink.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>

#include "app/window/Sdl.h"
#include "engine/assets/Sprite.h"

namespace app::window {

class SpriteCache {
 public:
  SpriteCache(SDL_Renderer* renderer, std::filesystem::path assetsDir)
      : renderer_(renderer), assetsDir_(std::move(assetsDir)) {}
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // The texture of the sprite's file; null for a flat sprite or a file that could not be loaded.
  SDL_Texture* Get(const engine::Sprite& sprite);

  void SetErrorSink(std::function<void(const std::string&)> sink) { errors_ = std::move(sink); }
  // Files read since the cache was made.
  std::uint64_t loads() const { return loads_; }

 private:
  SDL_Renderer* renderer_;
  std::filesystem::path assetsDir_;
  std::unordered_map<std::string, TextureHandle> textures_;  // by file; null: could not be loaded
  std::function<void(const std::string&)> errors_;
  std::uint64_t loads_ = 0;
};

}  // namespace app::window

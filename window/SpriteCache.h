#pragma once
// SpriteCache: the textures of the sprites that have a picture (PictureDecoder: the PNG bytes a
// bundle carries, or a file of the built-in files), each made once at the size it is drawn and
// kept while it is drawn; drawn larger later (a bigger window), it is made again at that size. A
// texture no frame has drawn for kKeepFrames drawn frames is let go (the sprites of a level left
// long ago). A picture that cannot be read is tried once: its sprite is then drawn as its flat
// colour, and the reason goes to the error sink. Pictures decoded ahead (on another thread, at
// start) are handed in with Adopt. Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "window/PictureDecoder.h"
#include "window/Sdl.h"
#include "engine/assets/Sprite.h"

namespace app::window {

class SpriteCache {
 public:
  static constexpr std::uint64_t kKeepFrames = 600;

  SpriteCache(SDL_Renderer* renderer, std::filesystem::path assetsDir)
      : renderer_(renderer), assetsDir_(std::move(assetsDir)) {}
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // The texture of the sprite's picture for drawing it at that many pixels; null for a flat sprite
  // or a picture that could not be loaded.
  SDL_Texture* Get(const engine::Sprite& sprite, float drawnWidth, float drawnHeight);
  // A picture decoded ahead for the sprite.
  void Adopt(const engine::SpriteRef& sprite, DecodedPicture picture);
  // Ends a drawn frame: textures unused for kKeepFrames of them are let go (looked at once a second).
  void EndFrame();

  void SetErrorSink(std::function<void(const std::string&)> sink) { errors_ = std::move(sink); }
  // Pictures read since the cache was made.
  std::uint64_t loads() const { return loads_; }
  std::size_t size() const { return textures_.size(); }
  const std::filesystem::path& assetsDir() const { return assetsDir_; }

 private:
  struct Entry {
    TextureHandle texture;  // null: could not be loaded
    int width = 0, height = 0, sourceWidth = 0, sourceHeight = 0;
    std::shared_ptr<const std::string> png;  // held, so its address cannot name other bytes while cached
    std::uint64_t lastUsed = 0;
  };
  // A bundle's bytes by their address, a built-in file by its name.
  using Key = std::variant<const std::string*, std::string>;
  static Key KeyOf(const engine::Sprite& sprite) { return sprite.png ? Key(sprite.png.get()) : Key(sprite.file); }
  Entry& Store(const engine::Sprite& sprite, DecodedPicture picture);

  SDL_Renderer* renderer_;
  std::filesystem::path assetsDir_;
  std::map<Key, Entry> textures_;
  std::function<void(const std::string&)> errors_;
  std::uint64_t loads_ = 0;
  std::uint64_t frame_ = 0;
};

}  // namespace app::window

#pragma once
// A window session on SDL's dummy drivers: the real app in a window nobody sees, on a fresh data
// folder, with every channel raise collected in the headless driver's form and every frame
// readable. Mouse and keys go in as SDL events, the way a person's would.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "window/PlaySession.h"
#include "engine/base/Channel.h"
#include "engine/render/Input.h"
#include "engine/runtime/Runtime.h"
#include "support/TempDir.h"
#include "window/SoftwareCanvas.h"

namespace testing_support {

inline const std::filesystem::path kBuiltAssets = std::filesystem::path(TOBIN_BINARY_DIR) / "assets";

struct SessionFixture : ::testing::Test {
  TempDir dir;
  app::window::PlayOptions options;
  std::vector<nlohmann::json> trace;  // channel raises, as the driver prints them
  std::vector<nlohmann::json> journal;  // the platform stand-ins' lines
  std::ostringstream out, err;
  std::unique_ptr<app::window::PlaySession> session;

  SessionFixture() {
    UseDummySdlDrivers();
    options.dataDir = dir.path() / "data";
    options.assetsDir = kBuiltAssets;
    options.scale = 0.2;  // 216 × 468
    options.mute = true;
    options.journal = [this](const platform::Journal::Line& line) { journal.push_back(nlohmann::json::parse(line.dump())); };
    options.onRuntimeStarted = [this](engine::Runtime& runtime) {
      engine::SetChannelTrace([this, &runtime](std::string_view name, const nlohmann::json& args) {
        const auto& c = runtime.world.clock();
        trace.push_back({{"f", c.frameCount()}, {"t", std::round(c.time() * 1e6) / 1e6}, {"n", name}, {"a", args}});
      });
    };
  }
  ~SessionFixture() override {
    session.reset();
    engine::SetChannelTrace({});
  }

  app::window::PlaySession& Start() {
    session = std::make_unique<app::window::PlaySession>(options, out, err);
    return *session;
  }
  bool Noted(const std::string& kind, const std::string& event) const {
    for (const auto& line : journal)
      if (line.value("k", "") == kind && line.value("e", "") == event) return true;
    return false;
  }
  bool Raised(const std::string& channel) const {
    for (const auto& line : trace)
      if (line["n"] == channel) return true;
    return false;
  }

  static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  // A click (press and release) at a window pixel.
  static void ClickPixel(int x, int y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
      Push(e);
    }
  }
  void ClickPhone(engine::Vec2 phonePoint) {
    engine::Vec2 p = session->PixelOf(phonePoint);
    ClickPixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  static void Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    Push(e);
  }
  // Frames until `done` holds, for at most `limit` of real time; false when it never did.
  bool FramesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end || !session->Frame()) return done();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  Rgba PixelAt(int x, int y) const {
    SDL_Surface* s = session->Capture();
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    Uint32 pixel = reinterpret_cast<const Uint32*>(row)[x];
    Rgba c;
    SDL_GetRGBA(pixel, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  }
  // The window pixels of an object's laid-out rectangle in the last frame's draw list.
  app::window::PixelRect PixelsOf(const std::string& name) const {
    engine::GameObject* o = session->app().world().FindObject(name);
    EXPECT_NE(o, nullptr) << name;
    for (const engine::DrawItem& item : session->drawList().items)
      if (item.object == o) return session->view().ToPixels(item.rect);
    ADD_FAILURE() << name << " is not drawn";
    return {};
  }
  // A click on the object's left end, clear of a centred label.
  void ClickLeftEndOf(const std::string& name) {
    const app::window::PixelRect r = PixelsOf(name);
    ClickPixel(static_cast<int>(r.x + 10), static_cast<int>(r.y + r.h / 2));
  }
  // Draws one more frame and keeps its pixels.
  void CaptureFrame() {
    session->RequestCapture();
    ASSERT_TRUE(session->Frame());
    ASSERT_NE(session->Capture(), nullptr) << SDL_GetError();
  }
};

}  // namespace testing_support

/*
 * Follows an advert through the network's journal lines and paints a page with a countdown for it.
 * Note keeps the texts and the moment of display; Remaining and Draw combine these with the
 * network's own word on whether an advert is showing. The times given to Note, Remaining and Draw
 * must come from one clock, because Remaining subtracts one from the other.
 */
#include "window/AdvertOverlay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "window/FillShape.h"

namespace app::window {

namespace {

// A missing key or a value that is not a string reads as empty, so an odd journal line raises no
// exception here.
std::string Text(const platform::Journal::Line& line, const char* key) {
  auto it = line.find(key);
  return it != line.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Policies are matched by their beginning, so a name with something after "close-early" still
// counts as that case. Whatever matches neither prefix is described as watched to the end.
std::string WhatThePlayerDoes(const std::string& policy, const platform::TestAdNetworkConfig& config) {
  char text[160];
  if (policy.starts_with("close-early"))
    std::snprintf(text, sizeof text, "the player closes it after %.1f s: no reward", config.closeEarlySeconds);
  else if (policy.starts_with("late-reward"))
    std::snprintf(text, sizeof text, "watched for %.1f s; the reward comes late (%s)", config.onScreenSeconds, policy.c_str());
  else
    std::snprintf(text, sizeof text, "watched to the end (%.1f s), then rewarded", config.onScreenSeconds);
  return text;
}

}  // namespace

void AdvertOverlay::Note(const platform::Journal::Line& line, double unscaledNow) {
  // The object test comes first because Text looks its key up in an object.
  if (!line.is_object() || Text(line, "k") != "ad") return;
  const std::string event = Text(line, "e");
  if (event == "show") {
    unit_ = Text(line, "unit");
    format_ = Text(line, "format");
    policy_ = Text(line, "policy");
    // Clearing the time here keeps a new advert from counting down from the display of the one
    // before; Remaining gives nothing until "displayed" sets it again.
    displayedAt_.reset();
  } else if (event == "displayed") {
    network_ = line.contains("network") && line["network"].is_string() ? line["network"].get<std::string>() : "no network named";
    displayedAt_ = unscaledNow;
  } else if (event == "hide" || event == "display-failed") {
    displayedAt_.reset();
  }
}

std::optional<double> AdvertOverlay::Remaining(const platform::TestAdNetwork& ads, double unscaledNow) const {
  if (!ads.IsShowing() || !displayedAt_) return std::nullopt;
  const auto& config = ads.config();
  const double length = policy_.starts_with("close-early") ? config.closeEarlySeconds : config.onScreenSeconds;
  // With a length of 5 s and display at 100, a call at 103.5 gives 1.5; from 105 on the result
  // stays 0 until the network ends the advert.
  return std::max(0.0, length - (unscaledNow - *displayedAt_));
}

void AdvertOverlay::Draw(const OverlayPainter& painter, const PhoneView& view, const engine::DeviceProfile& device,
                         const platform::TestAdNetwork& ads, double unscaledNow) const {
  if (!ads.IsShowing()) return;
  const float w = view.phoneWidth(), h = view.phoneHeight(), s = view.scale();
  painter.Fill(view.ToPixels({0, 0, w, h}), {46, 20, 84, 255});
  painter.Fill(view.ToPixels({w * 0.1f, h * 0.35f, w * 0.8f, h * 0.3f}), {250, 190, 60, 255});
  // The lower bounds keep the text from vanishing in a tiny window: at a scale of 0.05 the title
  // would round to 5 and is raised to 8, the small text from 2 to 7.
  const int big = std::max(8, static_cast<int>(std::lround(96 * s))), small = std::max(7, static_cast<int>(std::lround(44 * s)));
  const PixelRect card = view.ToPixels({w * 0.1f, h * 0.35f, w * 0.8f, h * 0.3f});
  const int wrap = static_cast<int>(card.w);
  int titleHeight = 0;
  painter.Text("TEST ADVERT", card.x, card.y + card.h * 0.2f, {46, 20, 84, 255}, big, Face::SansBold, wrap, LineAlign::Center, &titleHeight);
  // The title has to be drawn before this line, since its call fills in titleHeight; a title that
  // wraps then pushes this text down instead of running into it.
  const std::string about = format_ + " · " + unit_ + " · " + (network_.empty() ? "…" : network_);
  painter.Text(about, card.x, card.y + card.h * 0.2f + static_cast<float>(titleHeight) + 8, {46, 20, 84, 255}, small, Face::Sans,
               wrap, LineAlign::Center);
  painter.Text(WhatThePlayerDoes(policy_, ads.config()), view.ToPixels({0, h * 0.25f, w, 1}).x, view.ToPixels({0, h * 0.27f, w, 1}).y,
               {230, 220, 255, 255}, small, Face::Sans, static_cast<int>(w * s), LineAlign::Center);

  // The close button in the safe area's top-right corner: the share of the advert still to run as a
  // dial, the seconds left in it, a cross once it is done.
  const float size = 150, margin = 40;
  // Layout y grows upwards, so the safe area's top edge is y plus height. The minimum keeps the
  // button on the page if the safe area reaches past it.
  const float top = std::min(h, device.safeArea.y + device.safeArea.height);
  const engine::Rect button{std::min(w, device.safeArea.x + device.safeArea.width) - margin - size, top - margin - size, size, size};
  const PixelRect box = view.ToPixels(button);
  painter.Fill(box, {0, 0, 0, 160});
  const std::optional<double> left = Remaining(ads, unscaledNow);
  const auto& config = ads.config();
  const double length = policy_.starts_with("close-early") ? config.closeEarlySeconds : config.onScreenSeconds;
  // The length is tested before it divides: 3 s left of 4 fills 0.75 of the dial.
  if (left && *left > 0 && length > 0) {
    std::vector<SDL_Vertex> dial;
    const SDL_Color colour{255, 255, 255, 90};
    for (const UnitTriangle& t : FillShape(engine::FillMethod::Radial360, static_cast<float>(*left / length), false))
      for (const engine::Vec2& u : t.p)
        dial.push_back(SDL_Vertex{{box.x + u.x * box.w, box.y + (1 - u.y) * box.h}, colour, {0, 0}});
    SDL_RenderGeometry(painter.sdl(), nullptr, dial.data(), static_cast<int>(dial.size()), nullptr, 0);
    // Rounded up, so 0.2 s left still reads 1 and the number never shows 0 beside a running dial.
    const std::string seconds = std::to_string(static_cast<int>(std::ceil(*left)));
    // Measured at the size and face it is drawn with, or it would sit off centre.
    const auto [tw, th] = painter.Measure(seconds, small, Face::SansBold);
    painter.Text(seconds, box.x + (box.w - static_cast<float>(tw)) / 2, box.y + (box.h - static_cast<float>(th)) / 2, {255, 255, 255, 255},
                 small, Face::SansBold);
  } else {
    // In a box 100 pixels wide the cross runs from 28 to 72.
    const float inset = box.w * 0.28f;
    painter.Line(box.x + inset, box.y + inset, box.x + box.w - inset, box.y + box.h - inset, {255, 255, 255, 255});
    painter.Line(box.x + box.w - inset, box.y + inset, box.x + inset, box.y + box.h - inset, {255, 255, 255, 255});
  }
}

}  // namespace app::window

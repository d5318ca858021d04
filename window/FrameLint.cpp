#include "window/FrameLint.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "window/DeviceFrame.h"
#include "window/OverlayPainter.h"
#include "window/SceneRenderer.h"
#include "engine/render/MeshPoints.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Selectable.h"

namespace app::window {

namespace {

constexpr float kMinTargetDp = 48;
constexpr double kBodyFloor = 4.5, kLargeFloor = 3.0;
constexpr float kLargeDp = 24, kLargeBoldDp = 18.7f;
// A text fading in (or out) is judged once it is mostly there.
constexpr float kShownAlpha = 0.2f;
// The share of a text's letters that must meet the floor: a few pixels over a picture's outline
// do not fail a label, a plate that misses half of it does.
constexpr double kLettersMeetingFloor = 0.8;
constexpr double kHeroCoveredShare = 0.25;
// A letter counts as covered once a later drawing moved its pixel this far in some channel, so a
// picture faded to nearly nothing, or the clear parts of an icon's square, leave the letters be.
constexpr int kCoveredChange = 48;
// A picture over this share of a text's letters lies over the text: one letter of a short caption
// is several per cent; a few pixels of an outline's corner are not one.
constexpr double kLettersCovered = 0.005;
constexpr std::size_t kFewestCoveredLetters = 4;
// What the renderer leaves out altogether (SceneRenderer): it covers nothing.
constexpr float kUndrawn = 0.5f / 255;

struct Box {
  float x = 0, y = 0, w = 0, h = 0;  // pixels, y down
  float Area() const { return std::max(0.0f, w) * std::max(0.0f, h); }
  bool Contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

Box Intersect(const Box& a, const Box& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Box ToBox(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

// What of a box shows through the item's mask, if it has one.
Box Masked(const Box& box, const engine::DrawItem& item, const PhoneView& view) {
  return item.clip ? Intersect(box, ToBox(view.ToPixels(*item.clip))) : box;
}

// The drawn extent of an item's laid-out rectangle (its turn, if any, included; its mask not).
Box DrawnBox(const engine::DrawItem& item, const PhoneView& view) {
  if (item.transform.IsIdentity()) return ToBox(view.ToPixels(item.rect));
  const engine::Rect& r = item.rect;
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const engine::Vec2 corner : {engine::Vec2{r.x, r.y}, {r.x + r.width, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}}) {
    const engine::Vec2 p = view.ToPixel(item.transform.Apply(corner));
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool Within(const engine::GameObject* o, const engine::GameObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

bool UnderStage(const engine::GameObject* o) {
  for (; o; o = o->parent())
    if (!o->parent()) return o->name() == "stageHolder";
  return false;
}

std::string Px(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

double Luminance(const SDL_Color& c) {
  const auto channel = [](Uint8 v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

SDL_Color PixelAt(const SDL_Surface& s, int x, int y) {
  const auto* row = static_cast<const Uint8*>(s.pixels) + y * s.pitch;
  const Uint32 pixel = reinterpret_cast<const Uint32*>(row)[x];
  SDL_Color c;
  SDL_GetRGBA(pixel, s.format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

// A text the player sees: shown enough, with letters, and not under a later picture that takes taps.
struct SeenText {
  std::size_t index;
  Box box;  // where its run lands
  float pixelSize = 0;
  bool bold = false;
  // A sample of its letters' pixels (their cores), and each one's colour just after the letters were drawn.
  std::vector<SDL_Point> letters;
  std::vector<SDL_Color> drawn;
};

// The box a picture covers on screen: an image's drawn rectangle, a mesh's drawn bounds, each as
// far as its mask lets it show; nothing for a text.
std::optional<Box> PictureBox(const engine::DrawItem& item, const PhoneView& view) {
  if (std::holds_alternative<engine::ImageDraw>(item.content)) return Masked(DrawnBox(item, view), item, view);
  if (const auto* mesh = std::get_if<engine::MeshDraw>(&item.content))
    if (const std::optional<engine::Rect> bounds = engine::MeshScreenBounds(item, *mesh)) return Masked(ToBox(view.ToPixels(*bounds)), item, view);
  return std::nullopt;
}

bool Moved(const SDL_Color& a, const SDL_Color& b) {
  return std::abs(a.r - b.r) >= kCoveredChange || std::abs(a.g - b.g) >= kCoveredChange || std::abs(a.b - b.b) >= kCoveredChange;
}

// Whether a later picture hides a text whose run lands in `box`: a place drawn over the scene over
// its middle, or a picture that takes taps over the whole of it (a panel's backdrop, a card). One
// that hides only part of it leaves the rest in view, for the picture-over-text check to judge.
bool CoveredLater(const engine::DrawList& list, std::size_t index, const Box& box, const PhoneView& view) {
  const engine::DrawItem& item = list.items[index];
  const float x = box.x + box.w / 2, y = box.y + box.h / 2;
  for (std::size_t j = index + 1; j < list.items.size(); ++j) {
    const engine::DrawItem& later = list.items[j];
    if (later.alpha < 0.5f || Within(later.object, item.object)) continue;
    // A place drawn over the scene (the home's map) hides what is under it, taps or not.
    if (std::holds_alternative<engine::MeshDraw>(later.content)) {
      if (const std::optional<Box> over = PictureBox(later, view); over && over->Contains(x, y)) return true;
      continue;
    }
    if (!later.hit.raycastTarget || !later.hit.blocksRaycasts) continue;
    if (!std::holds_alternative<engine::ImageDraw>(later.content)) continue;
    const Box over = *PictureBox(later, view);
    if (over.Contains(box.x + 1, box.y + 1) && over.Contains(box.x + box.w - 1, box.y + box.h - 1)) return true;
  }
  return false;
}

}  // namespace

double ContrastRatio(const SDL_Color& a, const SDL_Color& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

FrameLint::FrameLint(FontLibrary& fonts, std::filesystem::path assetsDir) : fonts_(fonts), assetsDir_(std::move(assetsDir)) {}

FrameLint::~FrameLint() {
  painter_.reset();
  scene_.reset();
  renderer_.reset();
  surface_.reset();
}

void FrameLint::Prepare(int width, int height) {
  if (surface_ && surface_->w == width && surface_->h == height) return;
  painter_.reset();
  scene_.reset();
  renderer_.reset();
  surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!surface_) throw std::runtime_error(std::string("cannot make a surface to draw on: ") + SDL_GetError());
  renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
  if (!renderer_) throw std::runtime_error(std::string("cannot draw on a surface: ") + SDL_GetError());
  scene_ = std::make_unique<SceneRenderer>(renderer_.get(), fonts_, assetsDir_);
  painter_ = std::make_unique<OverlayPainter>(renderer_.get(), scene_->texts());
}

std::vector<LintFinding> FrameLint::Check(const engine::DrawList& list, const engine::DeviceProfile& device, bool decision) {
  Prepare(device.screenWidth, device.screenHeight);
  const PhoneView view(static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight), device.screenWidth,
                       device.screenHeight);
  const float pixelsPerDp = device.dpi > 0 ? device.dpi / 160 : 1;
  const Box safe = ToBox(view.ToPixels(device.safeArea));
  std::vector<LintFinding> findings;
  std::vector<SeenText> texts;
  std::map<const engine::DrawItem*, std::size_t> indexOf;
  for (std::size_t i = 0; i < list.items.size(); ++i) indexOf[&list.items[i]] = i;

  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  // Each text is judged against what is drawn when its letters come: its own edge or plate included.
  scene_->Draw(list, view, [&](const TextSpot& spot) {
    const std::size_t index = indexOf.at(&spot.item);
    const Box box{spot.dst.x, spot.dst.y, spot.dst.w, spot.dst.h};
    // A text whose middle is under the phone's bars or off the screen (a set slid away) is not seen.
    if (spot.item.alpha < kShownAlpha || !safe.Contains(box.x + box.w / 2, box.y + box.h / 2) ||
        CoveredLater(list, index, box, view))
      return;
    texts.push_back({index, box, static_cast<float>(spot.look.pixelSize), spot.text.bold, {}, {}});
    const std::string path = spot.item.object->Path();
    // Cut: the run does not fit its rectangle even at the floor size.
    const Box room = DrawnBox(spot.item, view);
    if (box.h > room.h + 2 || (spot.look.wrapWidth == 0 && box.w > room.w + 2) || (spot.look.wrapWidth > 0 && box.w > room.w + 2))
      findings.push_back({"cut", path, "\"" + spot.text.text + "\" needs " + Px(box.w) + "x" + Px(box.h) + " px, its box is " + Px(room.w) + "x" +
                                           Px(room.h)});
    if (box.x < safe.x - 1 || box.y < safe.y - 1 || box.x + box.w > safe.x + safe.w + 1 || box.y + box.h > safe.y + safe.h + 1)
      findings.push_back({"outside-safe-area", path, "\"" + spot.text.text + "\" reaches outside the safe area"});
    // Contrast: the letters' core pixels against what lies under them now.
    SDL_RenderFlush(renderer_.get());
    SurfaceHandle mask = TextCache::Render(fonts_, spot.look);
    if (!mask) return;
    SurfaceHandle glyphs(SDL_ConvertSurfaceFormat(mask.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!glyphs) return;
    std::vector<double> ratios;
    const SDL_Color ink = ToSdl(spot.item.color, 1);
    const float a = std::clamp(spot.item.alpha, 0.0f, 1.0f);
    const int step = std::max(1, glyphs->w * glyphs->h / 40000);  // a sample of the letters on big texts
    int seen = 0;
    std::vector<SDL_Point>& letters = texts.back().letters;
    for (int y = 0; y < glyphs->h; ++y)
      for (int x = 0; x < glyphs->w; ++x) {
        if (PixelAt(*glyphs, x, y).a < 200) continue;
        if (seen++ % step) continue;
        const int sx = static_cast<int>(box.x) + x, sy = static_cast<int>(box.y) + y;
        if (sx < 0 || sy < 0 || sx >= surface_->w || sy >= surface_->h) continue;
        letters.push_back({sx, sy});
        const SDL_Color under = PixelAt(*surface_, sx, sy);
        const SDL_Color shown{static_cast<Uint8>(std::lround(a * ink.r + (1 - a) * under.r)), static_cast<Uint8>(std::lround(a * ink.g + (1 - a) * under.g)),
                              static_cast<Uint8>(std::lround(a * ink.b + (1 - a) * under.b)), 255};
        ratios.push_back(ContrastRatio(shown, under));
      }
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    const double typical = ratios[static_cast<std::size_t>((1 - kLettersMeetingFloor) * static_cast<double>(ratios.size() - 1))];
    const float dp = static_cast<float>(spot.look.pixelSize) / pixelsPerDp;
    const bool large = dp >= kLargeDp || (spot.text.bold && dp >= kLargeBoldDp);
    const double floor = large ? kLargeFloor : kBodyFloor;
    if (typical < floor) {
      std::ostringstream detail;
      detail.precision(2);
      detail << std::fixed << "\"" << spot.text.text << "\" contrast " << typical << ":1 under its letters, " << floor << ":1 wanted";
      findings.push_back({"contrast", path, detail.str()});
    }
  }, [&](const TextSpot& spot) {
    // The letters as they came out, to be held against the finished frame.
    if (texts.empty() || texts.back().index != indexOf.at(&spot.item) || !texts.back().drawn.empty()) return;
    SDL_RenderFlush(renderer_.get());
    for (const SDL_Point& p : texts.back().letters) texts.back().drawn.push_back(PixelAt(*surface_, p.x, p.y));
  });
  SDL_RenderFlush(renderer_.get());

  // Pictures over texts: letters that a later image or mesh changed, put down to the topmost picture
  // over each. A text's own face (an image on its own object) is its plate, whichever comes first.
  std::vector<std::optional<Box>> pictures(list.items.size());
  for (std::size_t i = 0; i < list.items.size(); ++i)
    if (list.items[i].alpha >= kUndrawn) pictures[i] = PictureBox(list.items[i], view);
  for (const SeenText& seen : texts) {
    if (seen.drawn.size() != seen.letters.size() || seen.letters.empty()) continue;
    const engine::DrawItem& text = list.items[seen.index];
    std::map<std::size_t, std::size_t> coveredBy;
    for (std::size_t k = 0; k < seen.letters.size(); ++k) {
      const SDL_Point p = seen.letters[k];
      if (!Moved(seen.drawn[k], PixelAt(*surface_, p.x, p.y))) continue;
      const float cx = static_cast<float>(p.x) + 0.5f, cy = static_cast<float>(p.y) + 0.5f;
      for (std::size_t j = list.items.size(); j-- > seen.index + 1;)
        if (pictures[j] && list.items[j].object != text.object && pictures[j]->Contains(cx, cy)) {
          ++coveredBy[j];
          break;
        }
    }
    const auto fewest = std::max(kFewestCoveredLetters, static_cast<std::size_t>(std::ceil(kLettersCovered * static_cast<double>(seen.letters.size()))));
    for (const auto& [j, count] : coveredBy) {
      if (count < fewest) continue;
      const double share = 100.0 * static_cast<double>(count) / static_cast<double>(seen.letters.size());
      findings.push_back({"picture-over-text", text.object->Path(),
                          "\"" + std::get<engine::TextDraw>(text.content).text + "\" is under " + list.items[j].object->Path() + " over " +
                              Px(static_cast<float>(std::max(1.0, share))) + " % of its letters"});
    }
  }
  DrawDeviceFrame(*painter_, view, device);
  SDL_RenderFlush(renderer_.get());

  // The buttons a player sees: each widget whose own rectangle's centre reaches it.
  struct SeenButton {
    const engine::GameObject* object;
    Box box;
  };
  std::vector<SeenButton> buttons;
  std::set<const engine::GameObject*> listed;
  const float screenArea = static_cast<float>(device.screenWidth) * static_cast<float>(device.screenHeight);
  for (const engine::DrawItem& item : list.items) {
    if (!item.hit.receiver || &item.hit.receiver->gameObject() != item.object || listed.count(item.object)) continue;
    const engine::DrawItem* top = list.TopmostAt(item.DrawnCenter());
    if (!top || top->hit.receiver != item.hit.receiver) continue;
    listed.insert(item.object);
    const Box box = Masked(DrawnBox(item, view), item, view);
    if (box.Area() > 0.4f * screenArea) continue;  // a backdrop that closes its panel, not a button
    buttons.push_back({item.object, box});
    const float across = std::min(box.w, box.h) / pixelsPerDp;
    if (across < kMinTargetDp)
      findings.push_back({"small-target", item.object->Path(), std::to_string(static_cast<int>(across)) + " dp across, 48 dp wanted"});
  }

  // Texts over each other, or over a button they are no part of.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const engine::DrawItem& a = list.items[texts[i].index];
    // A line's box has the font's leading above and below the letters; the letters overlap less.
    Box ink = texts[i].box;
    const float lead = std::min(ink.h * 0.2f, texts[i].pixelSize * 0.2f);
    ink = {ink.x, ink.y + lead, ink.w, std::max(0.0f, ink.h - 2 * lead)};
    texts[i].box = ink;
    for (const SeenButton& button : buttons) {
      if (Within(a.object, button.object)) continue;
      const Box both = Intersect(ink, button.box);
      if (both.w >= 3 && both.h >= 3 && both.Area() >= 0.05f * ink.Area())
        findings.push_back({"over-button", a.object->Path(), "\"" + std::get<engine::TextDraw>(a.content).text + "\" lies over " + button.object->Path()});
    }
  }
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      const engine::DrawItem& a = list.items[texts[i].index];
      const engine::DrawItem& b = list.items[texts[j].index];
      if (a.object == b.object) continue;
      const Box both = Intersect(texts[i].box, texts[j].box);
      const float smaller = std::min(texts[i].box.Area(), texts[j].box.Area());
      if (both.w >= 3 && both.h >= 3 && both.Area() >= 0.05f * smaller)
        findings.push_back({"overlap", a.object->Path(), "\"" + std::get<engine::TextDraw>(a.content).text + "\" overlaps " + b.object->Path()});
    }

  // The hero at a decision: how much of his figure the screen's pictures cover.
  if (decision) {
    std::optional<Box> hero;
    std::size_t last = 0;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
      const engine::DrawItem& item = list.items[i];
      const auto* mesh = std::get_if<engine::MeshDraw>(&item.content);
      if (!mesh || item.alpha < kShownAlpha || !UnderStage(item.object) || item.object->Path().find("/Hero") == std::string::npos) continue;
      const std::optional<engine::Rect> bounds = engine::MeshScreenBounds(item, *mesh);
      if (!bounds) continue;
      const Box b = ToBox(view.ToPixels(*bounds));
      if (!hero) {
        hero = b;
      } else {
        const float x0 = std::min(hero->x, b.x), y0 = std::min(hero->y, b.y);
        const float x1 = std::max(hero->x + hero->w, b.x + b.w), y1 = std::max(hero->y + hero->h, b.y + b.h);
        hero = Box{x0, y0, x1 - x0, y1 - y0};
      }
      last = i;
    }
    if (hero && hero->Area() > 0) {
      constexpr int kColumns = 12, kRows = 24;
      int covered = 0, points = 0;
      std::map<std::string, int> by;
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
          const float x = hero->x + (static_cast<float>(c) + 0.5f) * hero->w / kColumns;
          const float y = hero->y + (static_cast<float>(r) + 0.5f) * hero->h / kRows;
          if (!safe.Contains(x, y)) continue;
          ++points;
          for (std::size_t j = last + 1; j < list.items.size(); ++j) {
            const engine::DrawItem& later = list.items[j];
            if (later.alpha < 0.5f || UnderStage(later.object) || !std::holds_alternative<engine::ImageDraw>(later.content)) continue;
            if (!PictureBox(later, view)->Contains(x, y)) continue;
            ++covered;
            ++by[later.object->Path()];
            break;
          }
        }
      const double share = points ? static_cast<double>(covered) / points : 1.0;
      if (points == 0 || share > kHeroCoveredShare) {
        std::string most;
        int n = 0;
        for (const auto& [path, count] : by)
          if (count > n) most = path, n = count;
        findings.push_back({"hero-covered", "stageHolder/Hero",
                            points == 0 ? "the hero is outside the safe area"
                                        : Px(static_cast<float>(share * 100)) + " % of his figure is covered" + (most.empty() ? "" : ", most by " + most)});
      }
    }
  }
  return findings;
}

}  // namespace app::window

#include "app/scene/LevelSelectBuilder.h"

#include <algorithm>

#include "app/config/ScreenIcons.h"
#include "app/scene/Tinted.h"
#include "app/scene/Widgets.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/ButtonLevel.h"
#include "ui/PanelLevels.h"
#include "ui/UISet.h"

namespace app {

namespace {

// The grid's share of the safe area: all of it but a margin at the sides and the header above, in
// screen units (a phone's safe area is as tall in units as its shape makes it).
constexpr float kSideMargin = 40, kHeader = 300;
constexpr float kPlateAbove = 80;
constexpr engine::Color kGridPlate{0.05f, 0.06f, 0.09f, 1};

void BuildCell(engine::SceneBuilder& b, engine::GameObject* grid, PanelLevels& panel, int index, const LevelSelectConfig& config,
               const ScreenIcons& icons, engine::Vec2 gridSize) {
  const int rows = (config.gridLength + config.columns - 1) / config.columns;
  const int column = index % config.columns, row = index / config.columns;
  const float size = 0.92f * std::min(gridSize.x / static_cast<float>(config.columns), gridSize.y / static_cast<float>(rows));
  const engine::Vec2 anchor{(static_cast<float>(column) + 0.5f) / static_cast<float>(config.columns),
                            1 - (static_cast<float>(row) + 0.5f) / static_cast<float>(rows)};
  auto o = Placed(b, engine::SceneBuilder::Indexed("buttonLevels", static_cast<std::size_t>(index)), grid, {anchor, {0, 0}, {size, size}})
               .Element()
               .With<engine::Image>(Tinted(colors::kCard));
  auto* cell = o.Add<ButtonLevel>();
  o.Add<engine::Button>()->AddListener(Calls(cell, &ButtonLevel::BtnSelectLevel));
  // The looks take no taps of their own: a tap anywhere on the cell reaches its button.
  auto look = [&](const char* name, engine::Color color, bool shown, float inset = 0) {
    auto part = b.Object(name, o).Fill().Box({0, 0}, {-2 * inset, -2 * inset}).Active(shown).With<engine::Image>(Tinted(color));
    part.object()->GetComponent<engine::Image>()->raycastTarget = false;
    return part.object();
  };
  // The ring of the level the player is on: a gold plate under the playable look, which stands
  // inset on every playable cell so the ring shows round the current one alone.
  cell->imgCurrent = look("imgCurrent", colors::kMoney, false);
  cell->imgCanPlay = look("imgCanPlay", colors::kPlay, false, size * 0.08f);
  auto* number = b.Object("txtLevelIndex", cell->imgCanPlay.get()).Fill().Add<engine::Text>();
  number->fontSize = 60;
  cell->txtLevelIndex = number;
  cell->imgLocked = look("imgLocked", colors::kQuiet, false);
  Icon(b, "imgLockedLock", cell->imgLocked.get(), {{0.5f, 0.5f}, {0, 0}, {size * 0.45f, size * 0.45f}}, icons.lock);
  cell->imgNoLevelExist = look("imgNoLevelExist", colors::kCard, true);
  panel.buttonLevels.emplace_back(cell);
}

}  // namespace

PanelLevels* BuildLevelSelect(engine::SceneBuilder& b, engine::GameObject* safeArea, const LevelSelectConfig& config,
                              engine::Button& opener, const ScreenIcons& icons) {
  auto root = Overlay(b, "panelLevels", safeArea);
  auto* panel = root.Add<PanelLevels>();
  opener.AddListener(Calls(panel, &PanelLevels::Enable));
  // Outside the sliding grid, so the panel can be closed while the grid still moves.
  ButtonAt(b, "btnClosePanelLevels", root, {{1, 1}, {-110, -110}, {150, 150}}, colors::kQuiet, "X",
           Calls(panel, &PanelLevels::BtnClosePanelLevels));
  auto grid = b.Object("buttons", root).Fill().Box(config.buttons.disabledAnchorPos, {-kSideMargin, -kHeader});
  // The grid stands on a plate of its own, reaching up over the menu's level numbers, so the dimmed
  // menu's words do not show in pieces through the gaps between the cells; the plate leaves taps to
  // the backdrop, as the gaps did.
  auto plate = b.Object("imgGridPlate", grid).Fill().Box({0, kPlateAbove / 2}, {0, kPlateAbove}).With<engine::Image>(Tinted(kGridPlate));
  plate.object()->GetComponent<engine::Image>()->raycastTarget = false;
  const engine::Rect safe = b.world().runtime().device.safeArea;
  const float unit = ScreenUnit(b.world());
  const engine::Rect area = safe.width > 0 && safe.height > 0 ? safe : b.world().screen();
  const engine::Vec2 gridSize{area.width / unit - kSideMargin, area.height / unit - kHeader};
  auto* set = grid.Add<UISet>();
  ApplyUISet(config.buttons, *set);
  panel->buttons = set;
  for (int i = 0; i < config.gridLength; ++i) BuildCell(b, grid, *panel, i, config, icons, gridSize);
  return panel;
}

}  // namespace app

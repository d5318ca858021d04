/*
 * Turns the "skins" section into a checked catalogue, or fails with an error that names the field
 * at fault. The lists are read in a fixed order because later checks lean on earlier ones: the
 * models give the number of skins, the buttons must match that number, and each prize is then
 * checked against both. The catalogue is returned only after every check has passed, so a caller
 * never receives half of one.
 */
#include "economy/SkinCatalogue.h"

#include <set>

namespace {

using engine::FieldError;
using engine::FieldReader;
using nlohmann::json;

// A value with no use without its flag is refused, so a designer never sets a price that shows nowhere.
SkinButtonTerms ReadTerms(FieldReader& r) {
  // Both flags default to false and both numbers to 0, so an empty object {} gives a button
  // without terms. A lone "price": 300 is refused, while a price of 0 with its flag is accepted.
  SkinButtonTerms t;
  t.needsLevelToOpen = r.Bool("needsLevelToOpen", false);
  if (t.needsLevelToOpen)
    t.neededLevelToOpen = static_cast<std::int32_t>(r.Int("neededLevelToOpen", 1, SkinCatalogue::kMaxLevel));
  else if (r.Has("neededLevelToOpen"))
    r.Fail("neededLevelToOpen", "is set, but needsLevelToOpen is not true");
  t.needsMoneyToOpen = r.Bool("needsMoneyToOpen", false);
  if (t.needsMoneyToOpen)
    t.price = static_cast<std::int32_t>(r.Int("price", 0, SkinCatalogue::kMaxPrice));
  else if (r.Has("price"))
    r.Fail("price", "is set, but needsMoneyToOpen is not true");
  return t;
}

}  // namespace

SkinCatalogue SkinCatalogue::Read(FieldReader& game) {
  FieldReader section = game.Object("skins");
  SkinCatalogue c;
  c.modelsFile = section.Text("modelsFile");
  if (!engine::IsPlainFileName(c.modelsFile))
    section.Fail("modelsFile", "'" + engine::Excerpt(c.modelsFile) + "' is not a plain file name ([A-Za-z0-9._-]+, not starting with '.')");
  // Two skins may not share a model. insert reports false in its second member when the name was
  // already there, which is how the duplicate is noticed.
  std::set<std::string> seen;
  section.List("skins", [&](const json& v, const std::string& path) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
      throw FieldError(section.origin(), path, "must name a model of the models file (a text that is not empty)");
    if (!seen.insert(v.get<std::string>()).second)
      throw FieldError(section.origin(), path, "'" + engine::Excerpt(v.get<std::string>()) + "' is already the model of an earlier skin");
    c.skins.push_back(v.get<std::string>());
  });
  if (c.skins.empty()) section.Fail("skins", "must list at least one skin (skin 0 is the one a fresh install wears)");
  if (c.skins.size() > static_cast<std::size_t>(kMaxSkins)) section.Fail("skins", "lists more than " + std::to_string(kMaxSkins) + " skins");
  section.Objects("buttons", [&](FieldReader& b, std::size_t) { c.buttons.push_back(ReadTerms(b)); });
  // The equal sizes also keep the lookup of a prize's button by skin index, further down, inside
  // the list.
  if (c.buttons.size() != c.skins.size())
    section.Fail("buttons", "holds " + std::to_string(c.buttons.size()) + " buttons for " + std::to_string(c.skins.size()) +
                                " skins; the skin panel shows one button per skin, in catalogue order");
  // The size is made signed before 1 is taken off. The list is not empty here, so the result is at
  // least 0; 12 skins give 11.
  const long long lastSkin = static_cast<long long>(c.skins.size()) - 1;
  section.Objects("skinLevelRewards", [&](FieldReader& r, std::size_t) {
    SkinLevelRewardStruct reward;
    const json& index = r.Require("skinIndex");
    // The general number error is replaced by one that speaks of the catalogue: index 12 among 12
    // skins is reported as having to lie from 0 to 11.
    try {
      reward.skinIndex = static_cast<std::int32_t>(FieldReader::WholeNumber(index, 0, lastSkin, r.origin(), r.PathOf("skinIndex")));
    } catch (const FieldError&) {
      r.Fail("skinIndex", "must be the index of a skin of the catalogue, from 0 to " + std::to_string(lastSkin));
    }
    // The file's order is kept, because SkinManager takes a level's place in the list as the
    // progress made and the last entry as the level that wins the skin.
    r.List("skinLevelIndexes", [&](const json& v, const std::string& path) {
      reward.skinLevelIndexes.push_back(static_cast<std::int32_t>(FieldReader::WholeNumber(v, 1, kMaxLevel, r.origin(), path)));
    });
    if (reward.skinLevelIndexes.empty()) r.Fail("skinLevelIndexes", "must list at least one level number");
    // A prize is won, never sold: the shop shows it locked at the level that wins it, so terms on
    // its button would be an offer the player never sees, or one that sells what a run gives.
    const SkinButtonTerms& terms = c.buttons[static_cast<std::size_t>(reward.skinIndex)];
    // Either flag is enough to refuse the prize. With both set, the message names the sale and not
    // the level gate.
    if (terms.needsLevelToOpen || terms.needsMoneyToOpen)
      r.Fail("skinIndex", "skin " + std::to_string(reward.skinIndex) + " is the prize of this run of levels, and buttons[" +
                              std::to_string(reward.skinIndex) + "] " + (terms.needsMoneyToOpen ? "sells it for money" : "gates it at a level") +
                              "; a prize is not for sale: leave its button's terms empty (the shop shows it locked at the level that wins it)");
    c.skinLevelRewards.push_back(std::move(reward));
  });
  section.Finish();
  return c;
}

/*
 * Builds a LevelSO from a level asset's JSON while its bundle is being read. ReadLevel reads the
 * stages through ReadStage, which turns template and sprite names into references from the same
 * bundle. A wrong type or an unknown name fails at once with its field, while a reference left out
 * stays null, to be judged later by PackCheck.
 */
#include "core/LevelAsset.h"

#include <optional>
#include <typeindex>

#include "content/LevelSO.h"
#include "engine/assets/ContentBundle.h"
#include "engine/base/FieldReader.h"

namespace {

using engine::FieldReader;
using nlohmann::json;

// A reference by name; null and absent both mean "none".
std::optional<std::string> Name(FieldReader& r, const char* key, const char* kind) {
  // An absent key returns here, before Require asks for its value.
  if (!r.Has(key)) return std::nullopt;
  const engine::JsonView v = r.Require(key);
  if (v.is_null()) return std::nullopt;
  if (!v.is_string()) r.Fail(key, std::string("must be the name of a ") + kind + " of the pack, or null");
  return std::string(v.String());
}

// Null comes back only when no name was given; a name the bundle lacks is a fault, so a misspelt
// template isn't mistaken for one left out.
engine::TemplateRef Template(FieldReader& r, const char* key, const engine::ContentBundle& bundle) {
  const std::optional<std::string> name = Name(r, key, "template");
  if (!name) return nullptr;
  engine::TemplateRef t = bundle.FindTemplate(*name);
  if (!t) r.Fail(key, "no template '" + engine::Excerpt(*name, engine::ContentBundle::kMaxNameLength) + "' in the pack");
  return t;
}

engine::SpriteRef SpriteOf(FieldReader& r, const char* key, const engine::ContentBundle& bundle) {
  const std::optional<std::string> name = Name(r, key, "sprite");
  if (!name) return nullptr;
  engine::SpriteRef s = bundle.FindSprite(*name);
  if (!s) r.Fail(key, "no sprite '" + engine::Excerpt(*name, engine::ContentBundle::kMaxNameLength) + "' in the pack");
  return s;
}

Stage ReadStage(FieldReader& r, const engine::ContentBundle& bundle) {
  Stage s;
  s.pdIntroIdle = Template(r, "pdIntroIdle", bundle);
  s.pdIntro = Template(r, "pdIntro", bundle);
  s.pdSuccess = Template(r, "pdSuccess", bundle);
  s.pdFail = Template(r, "pdFail", bundle);
  s.questText = r.Text("questText", "");
  s.answer1Text = r.Text("answer1Text", "");
  s.answer2Text = r.Text("answer2Text", "");
  s.isSpecialCaseSelection = r.Bool("isSpecialCaseSelection", false);
  s.hasThirdAnswer = r.Bool("hasThirdAnswer", false);
  s.answer3Text = r.Text("answer3Text", "");
  s.hasRewardedAnswer = r.Bool("hasRewardedAnswer", false);
  s.pdRewardedAnswer = Template(r, "pdRewardedAnswer", bundle);
  s.rewardedAnswerText = r.Text("rewardedAnswerText", "");
  s.rewardedAnswerSprite = SpriteOf(r, "rewardedAnswerSprite", bundle);
  // The stage flow knows no other answers: anything else would make every answer wrong.
  s.rightAnswer = static_cast<std::int32_t>(r.Int("rightAnswer", 0, 0, 2));
  return s;
}

std::shared_ptr<const void> ReadLevel(engine::JsonView data, const engine::ContentBundle& bundle, const std::string& where) {
  FieldReader r(data, where);
  auto level = std::make_shared<LevelSO>();
  // The name comes from the bundle, not from the data; PackCheck relies on it to recognise "Level
  // 1".
  level->name = bundle.AssetBeingRead();
  r.Objects("stages", [&](FieldReader& stage, std::size_t) { level->stages.push_back(ReadStage(stage, bundle)); });
  if (level->stages.empty()) r.Fail("stages", "a level needs at least one stage");
  // Comes after the last field is read, since it refuses the fields nobody asked for.
  r.Finish();
  level->findSprite = bundle.SpriteFinder();
  level->findMesh = bundle.MeshFinder();
  // The caller gets an untyped pointer, but the shared_ptr still destroys a LevelSO. The type
  // named at registration has to stay the one built here.
  return std::shared_ptr<const LevelSO>(std::move(level));
}

}  // namespace

void RegisterLevelAssetKind() { engine::ContentBundle::RegisterKind("level", typeid(LevelSO), ReadLevel); }

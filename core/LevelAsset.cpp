#include "core/LevelAsset.h"

#include <climits>
#include <initializer_list>
#include <typeindex>

#include "core/LevelSO.h"
#include "engine/assets/ContentBundle.h"

namespace {

using nlohmann::json;
using engine::ContentError;

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw ContentError(where + ": " + what); }

void RefuseUnknownKeys(const json& j, std::initializer_list<const char*> known, const std::string& where) {
  for (auto& [key, value] : j.items()) {
    bool ok = false;
    for (const char* k : known) ok = ok || key == k;
    if (!ok) Fail(where, "unknown field '" + key + "'");
  }
}

std::string Text(const json& stage, const char* key, const std::string& where) {
  if (!stage.contains(key)) return {};
  if (!stage.at(key).is_string()) Fail(where + "." + key, "must be a text");
  return stage.at(key).get<std::string>();
}

bool Flag(const json& stage, const char* key, const std::string& where) {
  if (!stage.contains(key)) return false;
  if (!stage.at(key).is_boolean()) Fail(where + "." + key, "must be true or false");
  return stage.at(key).get<bool>();
}

// A reference by name; null and absent both mean "none".
const std::string* Name(const json& stage, const char* key, const std::string& where) {
  if (!stage.contains(key) || stage.at(key).is_null()) return nullptr;
  if (!stage.at(key).is_string()) Fail(where + "." + key, "must be an asset name or null");
  return &stage.at(key).get_ref<const std::string&>();
}

engine::TemplateRef Template(const json& stage, const char* key, const engine::ContentBundle& bundle, const std::string& where) {
  const std::string* name = Name(stage, key, where);
  if (!name) return nullptr;
  engine::TemplateRef t = bundle.FindTemplate(*name);
  if (!t) Fail(where + "." + key, "no template '" + *name + "' in the pack");
  return t;
}

engine::SpriteRef SpriteOf(const json& stage, const char* key, const engine::ContentBundle& bundle, const std::string& where) {
  const std::string* name = Name(stage, key, where);
  if (!name) return nullptr;
  engine::SpriteRef s = bundle.FindSprite(*name);
  if (!s) Fail(where + "." + key, "no sprite '" + *name + "' in the pack");
  return s;
}

std::int32_t RightAnswer(const json& stage, const std::string& where) {
  if (!stage.contains("rightAnswer")) return 0;
  auto& v = stage.at("rightAnswer");
  bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX)
                                     : v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX;
  if (!fits) Fail(where + ".rightAnswer", "must be a whole number in 32-bit range");
  return static_cast<std::int32_t>(v.get<std::int64_t>());
}

Stage ReadStage(const json& j, const engine::ContentBundle& bundle, const std::string& where) {
  if (!j.is_object()) Fail(where, "must be an object");
  RefuseUnknownKeys(j,
                    {"pdIntroIdle", "pdIntro", "pdSuccess", "pdFail", "questText", "answer1Text", "answer2Text",
                     "isSpecialCaseSelection", "hasThirdAnswer", "answer3Text", "hasRewardedAnswer", "pdRewardedAnswer",
                     "rewardedAnswerText", "rewardedAnswerSprite", "rightAnswer"},
                    where);
  Stage s;
  s.pdIntroIdle = Template(j, "pdIntroIdle", bundle, where);
  s.pdIntro = Template(j, "pdIntro", bundle, where);
  s.pdSuccess = Template(j, "pdSuccess", bundle, where);
  s.pdFail = Template(j, "pdFail", bundle, where);
  s.questText = Text(j, "questText", where);
  s.answer1Text = Text(j, "answer1Text", where);
  s.answer2Text = Text(j, "answer2Text", where);
  s.isSpecialCaseSelection = Flag(j, "isSpecialCaseSelection", where);
  s.hasThirdAnswer = Flag(j, "hasThirdAnswer", where);
  s.answer3Text = Text(j, "answer3Text", where);
  s.hasRewardedAnswer = Flag(j, "hasRewardedAnswer", where);
  s.pdRewardedAnswer = Template(j, "pdRewardedAnswer", bundle, where);
  s.rewardedAnswerText = Text(j, "rewardedAnswerText", where);
  s.rewardedAnswerSprite = SpriteOf(j, "rewardedAnswerSprite", bundle, where);
  s.rightAnswer = RightAnswer(j, where);
  return s;
}

std::shared_ptr<const void> ReadLevel(const json& data, const engine::ContentBundle& bundle, const std::string& where) {
  if (!data.is_object()) Fail(where, "data must be an object");
  RefuseUnknownKeys(data, {"stages"}, where);
  if (!data.contains("stages") || !data.at("stages").is_array()) Fail(where, "'stages' must be a list");
  auto& stages = data.at("stages");
  if (stages.empty()) Fail(where, "a level needs at least one stage");
  auto level = std::make_shared<LevelSO>();
  level->name = bundle.AssetBeingRead();
  for (std::size_t i = 0; i < stages.size(); ++i)
    level->stages.push_back(ReadStage(stages[i], bundle, where + " stages[" + std::to_string(i) + "]"));
  level->findSprite = bundle.SpriteFinder();
  return std::shared_ptr<const LevelSO>(std::move(level));
}

}  // namespace

void RegisterLevelAssetKind() { engine::ContentBundle::RegisterKind("level", typeid(LevelSO), ReadLevel); }

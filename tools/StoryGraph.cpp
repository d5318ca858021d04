/*
 * Turns level sources into one SVG string, built top to bottom in a string stream. Svg() gives
 * each level a horizontal band and each stage a column; Outcomes() reduces a stage's JSON to a
 * list of answers, which Svg() draws as boxes under the question. The kind string in each outcome
 * also picks its colour, so its wording matters. Texts read from the sources pass through Text(),
 * which escapes them, and the longer ones are first cut to size by Wrapped(). Nothing is kept
 * between calls.
 */
#include "tools/StoryGraph.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace tools {

namespace {

using nlohmann::json;

constexpr int kLeft = 250;           // the level column
constexpr int kStageWidth = 400, kStageGap = 90;
constexpr int kBand = 300;           // one level's height
constexpr int kTop = 60;
constexpr int kQuestionHeight = 84;
// Offsets from the band's top. The question box ends at 20 + 84 = 104, which leaves 56 units for
// the arrows down to the outcomes.
constexpr int kOutcomeTop = 160, kOutcomeHeight = 96;
// Used for the canvas width only: 250 + 5 * (400 + 90) + 40 = 2740, however many stages the levels
// have.
constexpr int kMaxStages = 5;

// Works in one pass over the characters, so the ampersand of an inserted entity is not escaped
// again. Bytes of multi-byte UTF-8 characters match no case and go through unchanged.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Whole words on lines of at most `width` characters, at most `lines` of them (the last one cut
// with an ellipsis when the text goes on).
std::vector<std::string> Wrapped(const std::string& text, std::size_t width, std::size_t lines) {
  // Example: "one two three four" at width 11 gives "one two" and "three four"; with one line
  // allowed it gives "one two …". Width counts bytes and leaves out the ellipsis. A word longer
  // than the width stays whole on its own line, and blank text gives no lines.
  std::vector<std::string> out;
  std::istringstream words(text);
  std::string line, word;
  bool cut = false;
  while (words >> word) {
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      // The line being built would be the last one allowed, so the word that does not fit is
      // dropped and the unfinished line is pushed after the loop.
      if (out.size() + 1 == lines) {
        cut = true;
        break;
      }
      out.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) out.push_back(cut ? line + " …" : line);
  return out;
}

// Lines are size + 4 apart, and y is the first one's baseline. `extra` goes into the tag
// unescaped, so it must be ready-made attributes starting with a space.
void Text(std::ostream& svg, int x, int y, const std::vector<std::string>& lines, int size, const char* extra = "") {
  for (std::size_t i = 0; i < lines.size(); ++i)
    svg << "<text x=\"" << x << "\" y=\"" << y + static_cast<int>(i) * (size + 4) << "\" font-size=\"" << size << "\"" << extra << ">"
        << Escaped(lines[i]) << "</text>\n";
}

// The arrowhead refers to the marker "head" that Svg() defines once at the top of the document.
void Arrow(std::ostream& svg, int x1, int y1, int x2, int y2, const char* colour) {
  svg << "<line x1=\"" << x1 << "\" y1=\"" << y1 << "\" x2=\"" << x2 << "\" y2=\"" << y2 << "\" stroke=\"" << colour
      << "\" stroke-width=\"2\" marker-end=\"url(#head)\"/>\n";
}

bool HasVariants(const json& stage) {
  // Each key is tested before it is read, because operator[] on a const json must not be given a
  // missing key.
  for (const char* key : {"intro", "success", "fail"})
    if (stage.contains(key) && stage[key].contains("variants")) return true;
  return stage.contains("rewardedAnswer") && stage["rewardedAnswer"]["scene"].contains("variants");
}

struct Outcome {
  std::string answer;   // the answer's label
  std::string kind;     // "success", "fail", "branch 1", "branch 2", "rewarded"
  std::string caption;  // the caption of the scene it plays
  bool passes = false;
};

// Lists answers 1 and 2 first, then the third, then the rewarded one; Svg() numbers the boxes by
// this order. A missing rightAnswer or answers entry throws.
std::vector<Outcome> Outcomes(const json& stage) {
  const int right = stage.at("rightAnswer").get<int>();
  const bool branch = stage.value("specialCaseSelection", false);
  auto caption = [&](const char* key) { return stage.at(key).value("caption", ""); };
  std::vector<Outcome> out;
  for (int a = 1; a <= 2; ++a) {
    Outcome o;
    o.answer = stage.at("answers").at(a - 1).get<std::string>();
    // A rightAnswer of 0 lets both answers pass; otherwise only the answer with that number does.
    o.passes = right == 0 || right == a;
    if (!o.passes) {
      o.kind = "fail";
      o.caption = caption("fail");
    } else if (branch && right == 0) {
      // With no wrong answer, the fail scene serves as the second branch, so answer 2 shows its
      // caption yet still passes.
      o.kind = "branch " + std::to_string(a);
      o.caption = caption(a == 1 ? "success" : "fail");
    } else {
      o.kind = branch ? "success, branch " + std::to_string(a) : "success";
      o.caption = caption("success");
    }
    // With rightAnswer 1 on a branching stage, the kinds are "success, branch 1" and "fail, branch
    // 2". The leading word stays first because Colour() looks at it.
    if (branch && !o.passes) o.kind = "fail, branch " + std::to_string(a);
    out.push_back(o);
  }
  if (stage.contains("thirdAnswer")) out.push_back({stage["thirdAnswer"].get<std::string>(), "fail", caption("fail"), false});
  if (stage.contains("rewardedAnswer"))
    out.push_back({stage["rewardedAnswer"]["text"].get<std::string>(), "rewarded", stage["rewardedAnswer"]["scene"].value("caption", ""), true});
  return out;
}

// Matches by prefix: "fail, branch 2" is still red, and "success, branch 1" falls through to green
// because "branch" does not start it.
const char* Colour(const std::string& kind) {
  if (kind.rfind("fail", 0) == 0) return "#c0504d";
  if (kind.rfind("branch", 0) == 0) return "#4f81bd";
  if (kind == "rewarded") return "#d9a21b";
  return "#5a9e3a";
}

// "Skin 3: 2 of 4" for a level of a run, "wins Skin 3" for its last; empty for none.
std::string SkinMark(const SkinCatalogue& catalogue, int level) {
  // The first run holding the level decides. For a run of levels 3, 5 and 8, level 5 is "2 of 3"
  // and level 8 wins the skin.
  for (auto& reward : catalogue.skinLevelRewards) {
    auto it = std::find(reward.skinLevelIndexes.begin(), reward.skinLevelIndexes.end(), level);
    if (it == reward.skinLevelIndexes.end()) continue;
    const auto j = static_cast<std::size_t>(it - reward.skinLevelIndexes.begin());
    // A negative index becomes a huge unsigned number, so it fails the bounds test too and is
    // shown by its number.
    const std::string skin = static_cast<std::size_t>(reward.skinIndex) < catalogue.skins.size()
                                 ? catalogue.skins[static_cast<std::size_t>(reward.skinIndex)]
                                 : "skin " + std::to_string(reward.skinIndex);
    if (j + 1 == reward.skinLevelIndexes.size()) return "wins " + skin;
    return skin + ": " + std::to_string(j + 1) + " of " + std::to_string(reward.skinLevelIndexes.size());
  }
  return {};
}

}  // namespace

std::string StoryGraph::Svg(const LevelSources& sources, const SkinCatalogue& catalogue, int levelPay) {
  const int width = kLeft + kMaxStages * (kStageWidth + kStageGap) + 40;
  const int height = kTop + static_cast<int>(sources.levels.size()) * kBand + 20;
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height << "\" viewBox=\"0 0 " << width << " "
      << height << "\" font-family=\"DejaVu Sans, sans-serif\">\n"
      << "<defs><marker id=\"head\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"7\" markerHeight=\"7\" orient=\"auto\">"
         "<path d=\"M0 0 L10 5 L0 10 z\" fill=\"#2b2233\"/></marker></defs>\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#fbf8f2\"/>\n";
  Text(svg, 20, 36,
       {"The story: each stage's question, its answers' scenes (green passes, red fails, blue a story branch, gold the "
        "rewarded answer), dashed: a stage that follows an earlier choice"},
       18, " font-weight=\"bold\"");
  // Bands follow the row count, not the level number, so gaps in the numbering leave no empty
  // bands and the height matches the number of levels.
  int row = 0;
  for (auto& [number, level] : sources.levels) {
    const int y = kTop + row++ * kBand;
    const json& source = level.source;
    svg << "<g id=\"level-" << number << "\">\n";
    svg << "<rect x=\"10\" y=\"" << y + 4 << "\" width=\"" << width - 20 << "\" height=\"" << kBand - 12
        << "\" rx=\"14\" fill=\"" << (row % 2 ? "#f3eee4" : "#efe9dd") << "\"/>\n";
    Text(svg, 24, y + 36, {"Level " + std::to_string(number)}, 22, " font-weight=\"bold\"");
    Text(svg, 24, y + 64, Wrapped(source.value("title", ""), 20, 2), 15);
    int mark = y + 120;
    if (levelPay > 0) {
      Text(svg, 24, mark, {"pays " + std::to_string(levelPay)}, 15, " fill=\"#6b5a2a\"");
      // Moves the skin line below the pay; without a pay line the skin line takes its place.
      mark += 22;
    }
    // The bold style depends on SkinMark() starting its text with "wins".
    if (std::string skin = SkinMark(catalogue, number); !skin.empty())
      Text(svg, 24, mark, {skin}, 15, skin.rfind("wins", 0) == 0 ? " fill=\"#8064a2\" font-weight=\"bold\"" : " fill=\"#8064a2\"");
    const json& stages = source.at("stages");
    for (std::size_t i = 0; i < stages.size(); ++i) {
      const json& stage = stages[i];
      const int x = kLeft + static_cast<int>(i) * (kStageWidth + kStageGap);
      svg << "<rect x=\"" << x << "\" y=\"" << y + 20 << "\" width=\"" << kStageWidth << "\" height=\"" << kQuestionHeight
          << "\" rx=\"10\" fill=\"#ffffff\" stroke=\"#2b2233\" stroke-width=\"2\"" << (HasVariants(stage) ? " stroke-dasharray=\"8 5\"" : "")
          << "/>\n";
      Text(svg, x + 10, y + 42, {"Stage " + std::to_string(i + 1)}, 13, " fill=\"#7a6f80\"");
      Text(svg, x + 10, y + 62, Wrapped(stage.at("question").get<std::string>(), 48, 2), 15);
      const std::vector<Outcome> outcomes = Outcomes(stage);
      // The outcomes share the stage's width: two get 200 units each, four get 100. The list is
      // never empty, as the first two answers are always in it.
      const int slot = kStageWidth / static_cast<int>(outcomes.size());
      for (std::size_t k = 0; k < outcomes.size(); ++k) {
        const Outcome& o = outcomes[k];
        const int ox = x + static_cast<int>(k) * slot + 4, oy = y + kOutcomeTop, ow = slot - 8;
        // Allows about 8 units a character: a slot of 100 has a box of 92 and wraps at 11. The
        // minimum of 6 keeps very narrow boxes from wrapping at almost nothing.
        const std::size_t chars = static_cast<std::size_t>(std::max(6, ow / 8));
        Arrow(svg, x + kStageWidth / 2, y + 20 + kQuestionHeight, ox + ow / 2, oy, Colour(o.kind));
        svg << "<rect x=\"" << ox << "\" y=\"" << oy << "\" width=\"" << ow << "\" height=\"" << kOutcomeHeight << "\" rx=\"8\" fill=\""
            << Colour(o.kind) << "\" fill-opacity=\"0.18\" stroke=\"" << Colour(o.kind) << "\" stroke-width=\"2\"/>\n";
        // The rewarded answer is marked R, so its place in the list never reads as an answer
        // number.
        Text(svg, ox + 6, oy + 16, Wrapped((o.kind == "rewarded" ? std::string("R") : std::to_string(k + 1)) + ". " + o.answer, chars, 2), 12,
             " font-weight=\"bold\"");
        Text(svg, ox + 6, oy + 50, {o.kind}, 11, (" fill=\"" + std::string(Colour(o.kind)) + "\"").c_str());
        Text(svg, ox + 6, oy + 66, Wrapped(o.caption, chars + 2, 2), 11, " fill=\"#4a4050\"");
        // The scenes that pass join again in the next stage, or in the level's end.
        // The scenes that pass join again below the outcomes, then go on to the next stage (or
        // to the level's end).
        if (o.passes) {
          // The lane runs 18 below the outcome boxes, at y + 274, still inside the band's
          // background, which ends at y + 292. The path turns up midway between two columns and
          // enters the next question box at half its height.
          const int lane = oy + kOutcomeHeight + 18, gap = x + kStageWidth + kStageGap / 2;
          const bool last = i + 1 == stages.size();
          svg << "<path d=\"M" << ox + ow / 2 << " " << oy + kOutcomeHeight << " V" << lane << " H" << gap;
          if (last)
            svg << "\"";
          else
            svg << " V" << y + 20 + kQuestionHeight / 2 << " H" << x + kStageWidth + kStageGap << "\"";
          svg << " fill=\"none\" stroke=\"#9a9a9a\" stroke-width=\"2\"" << (last ? "" : " marker-end=\"url(#head)\"") << "/>\n";
        }
      }
      // Placed just right of where the last stage's lanes stop, since those have no arrowhead and
      // no next box.
      if (i + 1 == stages.size())
        Text(svg, x + kStageWidth + kStageGap / 2 + 6, y + kOutcomeTop + kOutcomeHeight + 23, {"level passed"}, 13, " fill=\"#5a9e3a\"");
    }
    svg << "</g>\n";
  }
  svg << "</svg>\n";
  return svg.str();
}

}  // namespace tools

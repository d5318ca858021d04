/*
 * Converts an advert policy between its text form and its fields. Parse splits the text on
 * whitespace, takes an optional closing "click" off, then matches the name and the word count; a
 * text that fails any step gives no policy. ToString writes the same words back.
 */
#include "platform/AdShowPolicy.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

namespace platform {

namespace {

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The whole word must be a number from 0 to 3600, so "5s" is refused. The finite check is needed
// because from_chars also reads "inf" and "nan".
std::optional<double> Seconds(const std::string& word) {
  double value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value) || value < 0 || value > 3600)
    return std::nullopt;
  return value;
}

}  // namespace

std::optional<AdShowPolicy> AdShowPolicy::Parse(std::string_view text) {
  std::vector<std::string> words = Words(text);
  AdShowPolicy policy;
  // Removed first, so the count below sees only the policy's own words: "late-reward 2 click"
  // leaves two. A lone "click" leaves none and is refused.
  if (!words.empty() && words.back() == "click") {
    policy.click = true;
    words.pop_back();
  }
  if (words.empty()) return std::nullopt;
  const std::string& name = words[0];
  std::size_t expected = 1;
  if (name == "watch") {
    policy.kind = Kind::Watch;
  } else if (name == "close-early") {
    policy.kind = Kind::CloseEarly;
  } else if (name == "fail") {
    policy.kind = Kind::Fail;
  } else if (name == "none") {
    policy.kind = Kind::None;
  } else if (name == "late-reward" && words.size() == 2) {
    auto seconds = Seconds(words[1]);
    if (!seconds) return std::nullopt;
    policy.kind = Kind::LateReward;
    policy.lateRewardSeconds = *seconds;
    expected = 2;
  } else {
    return std::nullopt;
  }
  // Refuses extra words after a plain name, such as "watch 5".
  if (words.size() != expected) return std::nullopt;
  return policy;
}

std::string AdShowPolicy::ToString() const {
  std::string out;
  switch (kind) {
    case Kind::Watch: out = "watch"; break;
    case Kind::CloseEarly: out = "close-early"; break;
    case Kind::Fail: out = "fail"; break;
    case Kind::None: out = "none"; break;
    case Kind::LateReward: {
      std::ostringstream s;
      s << "late-reward " << lateRewardSeconds;
      out = s.str();
      break;
    }
  }
  return click ? out + " click" : out;
}

}  // namespace platform

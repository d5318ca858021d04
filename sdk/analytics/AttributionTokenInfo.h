#pragma once
// One milestone row of the SDK settings: when a counter (level reached, retention day, adverts
// watched) reaches `count`, the attribution event `token` is sent.
#include <string>

namespace Tandem {

struct AttributionTokenInfo {
  int count = 0;
  std::string token;
  bool operator==(const AttributionTokenInfo&) const = default;
};

}  // namespace Tandem

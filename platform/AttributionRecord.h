#pragma once
// What the attribution SDK knows about where the install came from. Any field may be empty.
#include <string>

namespace platform {

struct AttributionRecord {
  std::string adid;
  std::string network;
  std::string adgroup;
  std::string campaign;
  std::string creative;
  std::string clickLabel;
  std::string trackerName;
  std::string trackerToken;

  friend bool operator==(const AttributionRecord&, const AttributionRecord&) = default;
};

}  // namespace platform

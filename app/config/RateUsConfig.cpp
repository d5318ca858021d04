/*
 * Reads the rating prompt's store address and star count, checking the address before the stars
 * are read.
 */
#include "app/config/RateUsConfig.h"

#include <cctype>

#include "engine/base/FieldReader.h"
#include "engine/services/UrlOpener.h"

namespace app {

namespace {

bool IsWebAddress(const std::string& url) {
  std::string scheme = url.substr(0, 8);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return (scheme.rfind("http://", 0) == 0 || scheme.rfind("https://", 0) == 0) && engine::UrlOpener::IsAllowed(url);
}

}  // namespace

RateUsConfig RateUsConfig::Read(engine::FieldReader& rateUs) {
  RateUsConfig c;
  c.storeUrl = rateUs.Text("storeUrl");
  if (!IsWebAddress(c.storeUrl))
    rateUs.Fail("storeUrl", "must be an http:// or https:// address with a host and no spaces");
  c.stars = static_cast<int>(rateUs.Int("stars", 1, 10));
  rateUs.Finish();
  return c;
}

}  // namespace app

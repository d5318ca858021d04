/*
 * Reads the partner list from JSON, checks it and keeps one copy for the process. Load parses a
 * file and returns the result without touching the kept list; LoadAtStart and Entries fill it.
 * They differ on a fault: LoadAtStart lets the exception through, while Entries logs it and
 * settles for an empty list.
 */
#include "sdk/consent/GDPRNetworkInfo.h"

#include <optional>

#include "engine/base/FieldReader.h"
#include "engine/base/StaticState.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/UrlOpener.h"
#include "sdk/analytics/SdkLog.h"
#include "engine/base/FileBytes.h"

namespace Tandem {

namespace {

// No value means not loaded yet, which differs from a loaded list without partners.
std::optional<std::vector<GDPRNetworkInfo::Entry>> loaded;

const bool kStaticsRegistered = engine::StaticState::Register("Tandem::GDPRNetworkInfo", &GDPRNetworkInfo::ResetStatics);

bool IsWebAddress(const std::string& link) {
  return (link.starts_with("https://") || link.starts_with("http://")) && engine::UrlOpener::IsAllowed(link);
}

GDPRNetworkInfo::Entry ReadEntry(engine::FieldReader& entry) {
  GDPRNetworkInfo::Entry e;
  e.name = entry.Text("name");
  if (e.name.empty()) entry.Fail("name", "must not be empty");
  e.link = entry.Text("link");
  if (!IsWebAddress(e.link))
    entry.Fail("link", "expected an http:// or https:// address without spaces, got '" + engine::Excerpt(e.link) + "'");
  entry.Finish();
  return e;
}

}  // namespace

std::vector<GDPRNetworkInfo::Entry> GDPRNetworkInfo::Load(const std::filesystem::path& file) {
  const std::string origin = file.string();
  const std::optional<std::string> text = engine::ReadFileBytes(file);
  if (!text) throw engine::FieldError(origin, "", "cannot be read");
  const nlohmann::json document = engine::ParseStrictJson(*text, origin);
  if (!document.is_array()) throw engine::FieldError(origin, "", "expected a list of partners [{\"name\": …, \"link\": …}]");
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < document.size(); ++i) {
    // The index becomes part of the error's place, so a fault in the third entry is reported under
    // "[2]".
    engine::FieldReader entry(document[i], origin, "[" + std::to_string(i) + "]");
    entries.push_back(ReadEntry(entry));
  }
  return entries;
}

// If Load throws, the assignment does not happen and the earlier list stays.
void GDPRNetworkInfo::LoadAtStart(const std::filesystem::path& assetsDir) { loaded = Load(assetsDir / kFileName); }

// The reference points into the kept list, so do not hold it across LoadAtStart or ResetStatics.
const std::vector<GDPRNetworkInfo::Entry>& GDPRNetworkInfo::Entries() {
  if (!loaded) {
    try {
      loaded = Load(engine::Runtime::Current().app.streamingAssetsPath / kFileName);
    } catch (const engine::FieldError& e) {
      SdkLog(LogLevel::ERROR, e.what());
      // An empty list counts as loaded, so later calls neither read the file nor log the fault
      // again.
      loaded.emplace();
    }
  }
  return *loaded;
}

void GDPRNetworkInfo::ResetStatics() { loaded.reset(); }

}  // namespace Tandem

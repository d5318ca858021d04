/*
 * Loads a pictures bundle in two steps, raw bytes first and parsing second, so an unreadable file
 * and a malformed bundle give different errors.
 */
#include "app/config/BuiltInPictures.h"
#include "engine/base/FileBytes.h"


namespace app {

std::shared_ptr<engine::ContentBundle> ReadBuiltInPictures(const std::filesystem::path& file, const std::string& whose) {
  const std::optional<std::string> bytes = engine::ReadFileBytes(file);
  if (!bytes) throw engine::ContentError(file.string() + ": -: -: cannot be read (" + whose + ", built by tobin-pack build --included-out)");
  return engine::ContentBundle::Read(*bytes, file.string());
}

}  // namespace app

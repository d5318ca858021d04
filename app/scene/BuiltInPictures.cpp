/*
 * Reads a whole pictures file into memory and parses it as a content bundle.
 */
#include "app/scene/BuiltInPictures.h"

#include <fstream>
#include <sstream>

namespace app {

std::shared_ptr<engine::ContentBundle> ReadBuiltInPictures(const std::filesystem::path& file, const std::string& whose) {
  // Binary mode, so no platform translates line endings inside the data.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw engine::ContentError(file.string() + ": -: -: cannot be read (" + whose + ", built by tobin-pack build --included-out)");
  std::stringstream bytes;
  bytes << in.rdbuf();
  return engine::ContentBundle::Read(bytes.str(), file.string());
}

}  // namespace app

#pragma once
// PngPicture: a PNG file's bytes decoded with libpng straight into an RGBA32 surface of the size a
// picture is drawn. Rows are read one at a time and shrunk as they come (AreaScaler), so the
// output surface is the only picture-sized allocation; a picture drawn at its own size or larger
// is read straight into a surface of its own size. Every colour type, bit depth, palette and
// transparency chunk becomes 8-bit RGBA as it is stored (no gamma is applied). Interlaced files are
// read whole first, as their rows do not arrive in order.
//
// Bytes whose integrity is already known (a pack's pictures: the pack's checksum covers them and
// their structure was checked when it was read) may skip libpng's chunk and zlib checksums; bytes
// from anywhere else keep every check. Any failure gives no surface and libpng's message, so the
// caller can try another reader.
#include <string>
#include <string_view>

#include "window/Sdl.h"

namespace app::window {

class PngPicture {
 public:
  enum class Checks { All, ChecksumsAlreadyVerified };

  static bool HasSignature(std::string_view bytes);

  // The surface, with the file's own size in sourceWidth/sourceHeight; null on any failure, why in `error`.
  static SurfaceHandle Decode(std::string_view bytes, Checks checks, float drawnWidth, float drawnHeight, int& sourceWidth,
                              int& sourceHeight, std::string& error);
};

}  // namespace app::window

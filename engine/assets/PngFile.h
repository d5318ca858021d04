#pragma once
// PngFile: checks that bytes are a whole PNG file (signature, chunk layout and CRCs of the PNG format) without
// decoding its pixels, and gives its size, so content that carries a picture is refused when the
// picture is broken or not the size the content declares, long before a decoder sees it.
//
// Checked: the eight-byte signature; every chunk's length (at most 2^31 - 1) and CRC-32; IHDR first,
// 13 bytes, with a width and height from 1 to kMaxSide, a bit depth and colour type the format
// allows together, compression, filter and interlace methods 0, 0 and 0 or 1; a palette (PLTE)
// where the colour type needs one; at least one IDAT; and IEND last, empty, with nothing after it.
// Unknown ancillary chunks are allowed; an unknown critical chunk is refused (a decoder would).
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class PngFile {
 public:
  // Larger pictures are refused, so a small file cannot make a decoder allocate gigabytes.
  static constexpr int kMaxSide = 8192;

  struct Info {
    int width = 0;
    int height = 0;
  };
  // The picture's size, or nothing with `fault` saying what is wrong (byte offsets from 0).
  static std::optional<Info> Check(std::string_view bytes, std::string& fault);
};

}  // namespace engine

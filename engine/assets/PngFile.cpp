/*
 * Walks a PNG's chunks from the signature to IEND, checking lengths, checksums and order, and
 * returns the picture's size. Nothing is decompressed, so a pass speaks for the file's structure,
 * not its pixels. The first fault ends the walk through Refuse, which fills the caller's text and
 * gives back an empty result. What must hold across chunks (colour type, palette seen, image data
 * seen) is kept in locals and settled once the loop ends.
 */
#include "engine/assets/PngFile.h"

#include <cstdint>
#include <cstring>

#include "engine/assets/ContentBundle.h"

namespace engine {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The caller makes sure four bytes exist at `at`. The cast stops bytes from 0x80 up being
// sign-extended into the higher bits; 00 00 01 02 gives 258.
std::uint32_t BigEndian(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Bit depths the format allows for each colour type.
bool DepthFits(int colourType, int depth) {
  switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: case 4: case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

std::optional<PngFile::Info> Refuse(std::string& fault, std::string what) {
  fault = "is not a sound PNG file: " + std::move(what);
  return std::nullopt;
}

}  // namespace

std::optional<PngFile::Info> PngFile::Check(std::string_view bytes, std::string& fault) {
  if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0)
    return Refuse(fault, "no PNG signature");
  Info info;
  int colourType = -1;
  bool palette = false, data = false;
  std::size_t at = sizeof kSignature;
  // Each turn moves `at` on by at least 12, so the loop ends at IEND or at a refusal; a file that
  // stops without IEND is reported as truncated.
  for (int index = 0;; ++index) {
    const std::string where = " (chunk " + std::to_string(index) + " at byte " + std::to_string(at) + ")";
    // 12 is a chunk's fixed cost: length, type and checksum, 4 bytes each. `at` cannot pass the
    // end, so the subtraction does not wrap.
    if (bytes.size() - at < 12) return Refuse(fault, "truncated" + where);
    std::uint32_t length = BigEndian(bytes, at);
    std::string_view type = bytes.substr(at + 4, 4);
    // Subtracting from what is left avoids an overflowing sum: with 20 bytes left, a length of 8
    // fits and 9 is refused.
    if (length > 0x7FFFFFFFu || bytes.size() - at - 12 < length) return Refuse(fault, "a chunk longer than the file" + where);
    for (char c : type)
      if (!IsLetter(c)) return Refuse(fault, "a chunk type that is not four letters" + where);
    std::string_view body = bytes.substr(at + 8, length);
    // The checksum covers type and body but not the length field, so a 13-byte body means 17 bytes
    // are summed.
    if (ContentBundle::Crc32(bytes.substr(at + 4, 4 + length)) != BigEndian(bytes, at + 8 + length))
      return Refuse(fault, "the " + std::string(type) + " chunk's checksum does not match" + where);
    if (index == 0) {
      // The length is settled first because the reads below use fixed offsets up to body[12].
      if (type != "IHDR" || length != 13) return Refuse(fault, "it does not start with a 13-byte IHDR chunk");
      std::uint32_t width = BigEndian(body, 0), height = BigEndian(body, 4);
      // Checked while still unsigned, so a huge side is refused before the casts to int.
      if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return Refuse(fault, "a size of " + std::to_string(width) + "x" + std::to_string(height) + " pixels (each side from 1 to " +
                                 std::to_string(kMaxSide) + ")");
      info = {static_cast<int>(width), static_cast<int>(height)};
      int depth = static_cast<unsigned char>(body[8]);
      colourType = static_cast<unsigned char>(body[9]);
      if (!DepthFits(colourType, depth))
        return Refuse(fault, "bit depth " + std::to_string(depth) + " with colour type " + std::to_string(colourType));
      if (body[10] != 0 || body[11] != 0 || (body[12] != 0 && body[12] != 1))
        return Refuse(fault, "an unknown compression, filter or interlace method");
    } else if (type == "IHDR") {
      return Refuse(fault, "a second IHDR chunk" + where);
    } else if (type == "PLTE") {
      if (data) return Refuse(fault, "PLTE after the image data" + where);
      palette = true;
    } else if (type == "IDAT") {
      data = true;
    } else if (type == "IEND") {
      if (length != 0) return Refuse(fault, "an IEND chunk that is not empty" + where);
      if (at + 12 != bytes.size()) return Refuse(fault, std::to_string(bytes.size() - at - 12) + " bytes after the IEND chunk");
      break;
    } else if (type[0] >= 'A' && type[0] <= 'Z') {
      // A capital first letter marks a chunk that readers must understand; lowercase ones such as
      // tEXt are passed over once their checksum matches.
      return Refuse(fault, "an unknown critical chunk '" + std::string(type) + "'" + where);
    }
    at += 12 + length;
  }
  // Waits for the end of the loop because PLTE comes after IHDR; other colour types pass with or
  // without a palette.
  if (colourType == 3 && !palette) return Refuse(fault, "a palette picture without a PLTE chunk");
  if (!data) return Refuse(fault, "no image data (IDAT)");
  return info;
}

}  // namespace engine

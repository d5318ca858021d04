/*
 * Turns the bytes of a PNG held in memory into an RGBA surface by driving libpng through its
 * callbacks. Decode checks the signature, sets up the libpng structs, has ReadHeader ask for 8-bit
 * RGBA rows, and then fills the surface by one of three routes, chosen by target size and
 * interlacing. A Source on Decode's stack links the two sides: ReadBytes takes input from it and
 * OnError leaves the message there. Errors jump back into the reading helper that is running,
 * which returns false.
 */
#include "window/PngPicture.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "window/AreaScaler.h"
#include "window/PictureDecoder.h"
#include "engine/assets/PngFile.h"

namespace app::window {

namespace {

// What libpng's callbacks share with the reading below: plain data only, since a libpng error
// leaves through longjmp.
struct Source {
  // The read position: next moves forward and left shrinks by the same count, so together they
  // mark the end of the input.
  const unsigned char* next;
  std::size_t left;
  char error[160];
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (source->left < count) png_error(png, "the file is cut short");
  std::memcpy(out, source->next, count);
  source->next += count;
  source->left -= count;
}

void OnError(png_structp png, png_const_charp message) {
  auto* source = static_cast<Source*>(png_get_error_ptr(png));
  std::snprintf(source->error, sizeof source->error, "%s", message);
  // libpng does not allow this handler to return. The jump target must belong to a function still
  // running, so each reading helper sets its own before calling libpng.
  std::longjmp(png_jmpbuf(png), 1);
}

void OnWarning(png_structp, png_const_charp) {}

struct Header {
  png_uint_32 width = 0, height = 0;
  bool interlaced = false;
};

// ReadHeader, ReadImage and ReadScaled set libpng's jump target; they hold nothing that needs
// destroying, so an error that jumps back into them skips no destructor.

bool ReadHeader(png_structp png, png_infop info, bool skipChecksums, Header* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (skipChecksums) {
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_IGNORE_ADLER32)
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  }
  png_read_info(png, info);
  const int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // The conditions test the file's own type and depth. A 4-bit grey picture without transparency
  // is widened to 8 bits, then to three channels, then given opaque alpha: 5 pixels become a
  // 20-byte row.
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (transparency) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_scale_16(png);
  if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !transparency) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  header->interlaced = png_set_interlace_handling(png) > 1;
  // From here the getters report the converted layout, which the check below relies on.
  png_read_update_info(png, info);
  header->width = png_get_image_width(png, info);
  header->height = png_get_image_height(png, info);
  // Decode sizes its buffers at four bytes a pixel, so any other layout must stop here, before a
  // row is written.
  if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 4 || png_get_rowbytes(png, info) != header->width * 4)
    png_error(png, "does not read as 8-bit RGBA");
  return true;
}

bool ReadImage(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  // Reads on to the end chunk, so a file cut off after its last pixel row still fails.
  png_read_end(png, nullptr);
  return true;
}

bool ReadScaled(png_structp png, png_bytep row, png_uint_32 height, AreaScaler* scaler) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(png, row, nullptr);
    scaler->AddRow(row);
  }
  png_read_end(png, nullptr);
  return true;
}

// The pointers borrow from pixels, which must outlive them. With a pitch of 20, rows start at
// bytes 0, 20 and 40.
std::vector<png_bytep> RowsOf(std::uint8_t* pixels, std::size_t height, std::size_t pitch) {
  std::vector<png_bytep> rows(height);
  for (std::size_t y = 0; y < height; ++y) rows[y] = pixels + y * pitch;
  return rows;
}

}  // namespace

bool PngPicture::HasSignature(std::string_view bytes) {
  // The length is tested first because the comparison reads eight bytes.
  return bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0;
}

SurfaceHandle PngPicture::Decode(std::string_view bytes, Checks checks, float drawnWidth, float drawnHeight, int& sourceWidth,
                                 int& sourceHeight, std::string& error) {
  if (!HasSignature(bytes)) {
    error = "not a PNG file";
    return nullptr;
  }
  Source source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), {}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Frees the libpng structs on every return below, including when creating one of them failed.
  struct Release {
    png_structp& png;
    png_infop& info;
    ~Release() { png_destroy_read_struct(&png, &info, nullptr); }
  } release{png, info};
  if (!info) {
    error = "out of memory";
    return nullptr;
  }
  png_set_read_fn(png, &source, ReadBytes);
  // As large as a pack may carry; a larger file is left to SDL_image, which read it before.
  png_set_user_limits(png, engine::PngFile::kMaxSide, engine::PngFile::kMaxSide);
  Header header;
  if (!ReadHeader(png, info, checks == Checks::ChecksumsAlreadyVerified, &header)) {
    error = source.error;
    return nullptr;
  }
  const int width = static_cast<int>(header.width), height = static_cast<int>(header.height);
  const auto [w, h] = TextureSizeFor(width, height, drawnWidth, drawnHeight);
  // RGBA32 names a byte order, not a packed integer, so it matches libpng's rows on any
  // endianness.
  SurfaceHandle surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  if (!surface) {
    error = SDL_GetError();
    return nullptr;
  }
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  bool read = false;
  if (w == width && h == height) {
    std::vector<png_bytep> rows = RowsOf(pixels, header.height, static_cast<std::size_t>(surface->pitch));
    read = ReadImage(png, rows.data());
  } else if (header.interlaced) {
    // Widened before multiplying so that large sizes do not wrap at 32 bits: 1000 by 600 gives a
    // stride of 4000 and 2,400,000 bytes.
    const std::size_t stride = std::size_t{header.width} * 4;
    std::vector<png_byte> whole;
    try {
      whole.resize(stride * header.height);
    } catch (const std::bad_alloc&) {
      error = "no memory for the whole interlaced picture";
      return nullptr;
    }
    std::vector<png_bytep> rows = RowsOf(whole.data(), header.height, stride);
    read = ReadImage(png, rows.data());
    AreaScaler scaler(width, height, pixels, w, h, surface->pitch);
    if (read)
      for (png_bytep row : rows) scaler.AddRow(row);
  } else {
    std::vector<png_byte> row(std::size_t{header.width} * 4);
    AreaScaler scaler(width, height, pixels, w, h, surface->pitch);
    read = ReadScaled(png, row.data(), header.height, &scaler);
  }
  if (!read) {
    error = source.error;
    return nullptr;
  }
  // Set only on success; after a failure the caller's values are unchanged.
  sourceWidth = width;
  sourceHeight = height;
  return surface;
}

}  // namespace app::window

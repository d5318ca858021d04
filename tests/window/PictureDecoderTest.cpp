// Pictures decoded for the window: PNG files of every colour type written here with libpng, read
// back at their own size and smaller, from a pack's bytes and from files; broken files; other
// formats through SDL_image; and the box filter's averages on patterns whose answer is known.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "window/AreaScaler.h"
#include "window/PictureDecoder.h"
#include "support/TempDir.h"

using namespace app::window;

namespace {

using Pixels = std::vector<std::uint8_t>;  // RGBA rows, no padding

// The type and depth go straight into the PNG header, so depth counts bits per sample, not per
// pixel: 16-bit RGBA is 64 bits a pixel. Interlacing defaults to off so that most table rows can
// leave it out.
struct Format {
  const char* name;
  int colourType;
  int depth;
  bool interlaced = false;
};

// A PNG file as libpng writes it, and the 8-bit RGBA pixels it holds.
struct Written {
  std::string png;
  // Holds the values after rounding to the format, not the ones the pattern started from, so a
  // full-size decode can be held to them with no tolerance.
  Pixels rgba;
};

// libpng requires its error handler not to return. The jump lands at the setjmp in EncodePng with
// the value 1, which takes that function into its cleanup branch.
void OnWriteError(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }
// The io pointer is the string EncodePng gave to png_set_write_fn. libpng hands over the file in
// pieces, so each call must append rather than assign.
void Append(png_structp png, png_bytep data, png_size_t count) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), count);
}
// Has to exist although a string needs no flushing: given a null flush function, libpng falls back
// to its stdio one, which would treat the string as a FILE*.
void NoFlush(png_structp) {}

// Plain data only in this frame: a libpng error jumps back to it.
bool EncodePng(const Format* format, int width, int height, const png_color* palette, const png_byte* paletteAlpha, int paletteSize,
               png_bytepp rows, std::string* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnWriteError, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // The null test comes first because png_jmpbuf needs a live png struct. Both pointers are set
  // before setjmp and not changed after it, so they still hold good values when an error jumps
  // back here, and the destroy call accepts null ones.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, Append, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), format->depth, format->colourType,
               format->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // A palette image carries its alpha in a tRNS chunk, one byte per palette entry, and tRNS has to
  // follow PLTE. The other formats pass an empty palette and skip both.
  if (format->colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, palette, paletteSize);
    png_set_tRNS(png, info, paletteAlpha, paletteSize, nullptr);
  }
  png_write_info(png, info);
  // Make stores one sample per byte even for 2-bit and 4-bit formats. Packing tells libpng to
  // squeeze them together; without it the rows would be read as already packed and the picture
  // would be garbled.
  if (format->depth < 8) png_set_packing(png);
  // Writes all the Adam7 passes by itself when the header asks for interlacing, so the rows are
  // given once in either case.
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// A pattern with every alpha from opaque to fully transparent and colours that change from one
// pixel to the next, in the format's own samples, quantised to what the format can hold.
Written Make(const Format& format, int width, int height) {
  const bool grey = (format.colourType & PNG_COLOR_MASK_COLOR) == 0 && format.colourType != PNG_COLOR_TYPE_PALETTE;
  const bool alpha = (format.colourType & PNG_COLOR_MASK_ALPHA) != 0;
  // A palette pixel is a single index. Its alpha flag is false, since the transparency sits in the
  // palette and not in the samples.
  const int channels = grey ? (alpha ? 2 : 1) : format.colourType == PNG_COLOR_TYPE_PALETTE ? 1 : (alpha ? 4 : 3);
  // The largest value a sample can hold: 3 for 2 bits, 15 for 4 bits, 255 for 8 bits.
  const int levels = (1 << format.depth) - 1;
  // Both palette depths in the table get 16 entries. Zero means no palette, and the pixel loop
  // below chooses its branch by that.
  const int paletteSize = format.colourType == PNG_COLOR_TYPE_PALETTE ? std::min(16, levels + 1) : 0;
  std::vector<png_color> palette;
  std::vector<png_byte> paletteAlpha;
  for (int i = 0; i < paletteSize; ++i) {
    palette.push_back({static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i * 9), static_cast<png_byte>((i * 77) % 256)});
    // Spreads alpha evenly over the entries: with 16 of them the step is 17, from 0 for the first
    // to 255 for the last.
    paletteAlpha.push_back(static_cast<png_byte>(i * 255 / (paletteSize - 1)));
  }
  Written out;
  out.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  const int bytesPerSample = format.depth == 16 ? 2 : 1;
  std::vector<Pixels> rows(static_cast<std::size_t>(height), Pixels(static_cast<std::size_t>(width) * channels * bytesPerSample));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* rgba = &out.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      std::uint8_t* sample = &rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x) * channels * bytesPerSample];
      auto put = [&](int channel, int value8) {  // stores an 8-bit value as the format holds it; gives it back as read
        // Repeating the byte gives value8 * 257, and 65535 is 255 * 257, so scaling back to 8 bits
        // returns value8 exactly. Nothing is lost and the expected pixel needs no rounding.
        if (format.depth == 16) {
          sample[channel * 2] = static_cast<std::uint8_t>(value8);  // value8 * 257, big-endian
          sample[channel * 2 + 1] = static_cast<std::uint8_t>(value8);
          return value8;
        }
        // Rounds to the nearest level, then scales back up as a reader would. At 2 bits, 100
        // becomes (300 + 127) / 255 = 1, which reads as 85. At 8 bits the value comes back
        // unchanged.
        const int stored = (value8 * levels + 127) / 255;
        sample[channel] = static_cast<std::uint8_t>(stored);
        return stored * 255 / levels;
      };
      // Values below 40 are pulled down to 0, so the pattern has a good share of fully transparent
      // pixels: at y = 0, x = 1 gives 37 and so 0, while x = 2 keeps 74. Their colours stay in the
      // samples, which lets the smaller sizes show whether hidden colour leaks into the averages.
      const int a = (x * 37 + y * 23) % 256 < 40 ? 0 : (x * 37 + y * 23) % 256;
      if (paletteSize > 0) {
        // The index is stored as it is, not through put, because scaling it would pick another
        // palette entry.
        const int index = (x + 3 * y) % paletteSize;
        sample[0] = static_cast<std::uint8_t>(index);
        const png_color& c = palette[static_cast<std::size_t>(index)];
        rgba[0] = c.red, rgba[1] = c.green, rgba[2] = c.blue, rgba[3] = paletteAlpha[static_cast<std::size_t>(index)];
      } else if (grey) {
        rgba[0] = rgba[1] = rgba[2] = static_cast<std::uint8_t>(put(0, (x * 29 + y * 53) % 256));
        rgba[3] = static_cast<std::uint8_t>(alpha ? put(1, a) : 255);
      } else {
        for (int c = 0; c < 3; ++c) rgba[c] = static_cast<std::uint8_t>(put(c, (x * 29 + y * 53 + c * 71) % 256));
        rgba[3] = static_cast<std::uint8_t>(alpha ? put(3, a) : 255);
      }
    }
  // The pointers lead into the buffers of rows, so they are collected only once the rows are
  // complete, and rows must outlive the encoding.
  std::vector<png_bytep> rowPointers;
  for (Pixels& row : rows) rowPointers.push_back(row.data());
  EXPECT_TRUE(EncodePng(&format, width, height, palette.data(), paletteAlpha.data(), paletteSize, rowPointers.data(), &out.png))
      << format.name;
  return out;
}

// The reference a picture drawn smaller is held to: each output pixel's source area found by
// cutting both grids into cells as fine as both need (an output pixel is sourceSize cells wide, a
// source pixel outSize cells), counting the cells of each source pixel, and averaging alpha
// weighted; transparent black where nothing covered is visible.
struct Share {
  // One source pixel's part in an output pixel along a single axis: its index there and the number
  // of cells the two have in common.
  int source, cells;
};
// From 3 pixels to 2, output pixel 0 covers cells 0 to 2, which belong to source pixels 0, 0 and
// 1, giving shares of 2 and 1. Output pixel 1 gets 1 from source pixel 1 and 2 from source pixel
// 2. The shares of an output pixel add up to sourceSize.
std::vector<std::vector<Share>> CellsPerSource(int sourceSize, int outSize) {
  std::vector<std::vector<Share>> shares(static_cast<std::size_t>(outSize));
  for (int o = 0; o < outSize; ++o)
    for (int cell = o * sourceSize; cell < (o + 1) * sourceSize; ++cell) {
      std::vector<Share>& mine = shares[static_cast<std::size_t>(o)];
      // Cells are visited in ascending order, so those of one source pixel are neighbours and
      // comparing with the last share is enough.
      if (mine.empty() || mine.back().source != cell / outSize) mine.push_back({cell / outSize, 0});
      ++mine.back().cells;
    }
  return shares;
}

// The two axes are independent, so the area a source pixel shares with an output pixel is the
// product of its column and row cells. Integer cell counts keep the weights exact, whatever the
// ratio of the sizes.
Pixels BoxFiltered(const Pixels& source, int width, int height, int outWidth, int outHeight) {
  const auto columns = CellsPerSource(width, outWidth), rows = CellsPerSource(height, outHeight);
  Pixels out(static_cast<std::size_t>(outWidth) * outHeight * 4);
  for (int oy = 0; oy < outHeight; ++oy)
    for (int ox = 0; ox < outWidth; ++ox) {
      double weight = 0, alpha = 0, colour[3] = {};
      for (const Share& row : rows[static_cast<std::size_t>(oy)])
        for (const Share& column : columns[static_cast<std::size_t>(ox)]) {
          const double w = double(column.cells) * row.cells;
          const std::uint8_t* p = &source[(static_cast<std::size_t>(row.source) * width + column.source) * 4];
          weight += w;
          alpha += w * p[3];
          // Colour is weighted by alpha as well as area and later divided by the alpha sum. Opaque
          // red beside fully transparent green thus stays pure red, with alpha 127.5 rounded to
          // 128.
          for (int c = 0; c < 3; ++c) colour[c] += w * p[3] * p[c];
        }
      std::uint8_t* q = &out[(static_cast<std::size_t>(oy) * outWidth + ox) * 4];
      // With no visible pixel in the area the alpha sum is 0, and the test avoids dividing by it.
      for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>(alpha > 0 ? colour[c] / alpha + 0.5 : 0);
      q[3] = static_cast<std::uint8_t>(alpha / weight + 0.5);
    }
  return out;
}

// Copies row by row, because a surface's pitch may be wider than its pixels. The format is checked
// first since the comparisons are made byte by byte in R, G, B, A order.
Pixels PixelsOf(const SDL_Surface& surface) {
  EXPECT_EQ(surface.format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
  Pixels out;
  for (int y = 0; y < surface.h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(surface.pixels) + static_cast<std::ptrdiff_t>(y) * surface.pitch;
    out.insert(out.end(), row, row + surface.w * 4);
  }
  return out;
}

// Where two pictures differ by more than `tolerance` in any channel: the first such place, or "".
std::string FirstDifference(const Pixels& got, const Pixels& wanted, int width, int tolerance) {
  // Checked first because the loop indexes both pictures by the size of the first.
  if (got.size() != wanted.size()) return "sizes differ";
  for (std::size_t i = 0; i < got.size(); ++i)
    if (std::abs(int(got[i]) - int(wanted[i])) > tolerance)
      return "pixel " + std::to_string(i / 4 % static_cast<std::size_t>(width)) + "," + std::to_string(i / 4 / static_cast<std::size_t>(width)) +
             " channel " + std::to_string(i % 4) + ": " + std::to_string(got[i]) + ", wanted " + std::to_string(wanted[i]);
  return "";
}

// Sets the bytes and no file name, which sends DecodePicture down its pack route; FileSprite does
// the reverse. The names differ so that traces and error messages tell the two apart.
engine::Sprite PackSprite(const std::string& png) {
  engine::Sprite sprite;
  sprite.name = "pack";
  sprite.png = std::make_shared<const std::string>(png);
  return sprite;
}

engine::Sprite FileSprite(const std::filesystem::path& dir, const std::string& file, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before
  // the sprite is used. Opening it truncates, so a name can be used again for the next picture.
  std::ofstream(dir / file, std::ios::binary) << bytes;
  engine::Sprite sprite;
  sprite.name = "file";
  sprite.file = file;
  return sprite;
}

// Later tests take entries 0 and 1 by index, as 8-bit RGBA and 8-bit RGB, so new formats belong
// after them.
const Format kFormats[] = {
    {"RGBA", PNG_COLOR_TYPE_RGBA, 8},
    {"RGB", PNG_COLOR_TYPE_RGB, 8},
    {"grey", PNG_COLOR_TYPE_GRAY, 8},
    {"grey 2-bit", PNG_COLOR_TYPE_GRAY, 2},
    {"grey+alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
    {"palette with tRNS", PNG_COLOR_TYPE_PALETTE, 8},
    {"4-bit palette with tRNS", PNG_COLOR_TYPE_PALETTE, 4},
    {"16-bit RGBA", PNG_COLOR_TYPE_RGBA, 16},
    {"16-bit grey", PNG_COLOR_TYPE_GRAY, 16},
    {"interlaced RGBA", PNG_COLOR_TYPE_RGBA, 8, true},
    {"interlaced palette", PNG_COLOR_TYPE_PALETTE, 8, true},
};

// Encodes the pattern in each format and size, decodes it once from memory and once from disk, and
// compares the result with the pattern itself or with BoxFiltered's average of it. The reported
// source size must stay that of the file even when the surface is smaller.
TEST(PictureDecoderTest, EveryKindOfPngReadsAsItsPixelsAtFullSizeAndAsTheirAreaAveragesSmaller) {
  testing_support::TempDir dir;
  struct Size {
    int width, height;
    float drawnWidth, drawnHeight;
    int outWidth, outHeight;
  };
  // A reduced picture is expected with 64 rows rather than the 40 drawn, and a width that follows
  // its aspect: 200 * 64 / 130 is 98.46, hence 98.
  for (const Size& size : {Size{13, 7, 13, 7, 13, 7},         // its own size (odd, smaller than a step)
                           Size{192, 128, 60, 40, 96, 64},     // half
                           Size{200, 130, 60, 40, 98, 64}}) {  // by about 2.04 across, 2.03 down
    for (const Format& format : kFormats) {
      SCOPED_TRACE(testing::Message() << format.name << " " << size.width << "x" << size.height);
      const Written written = Make(format, size.width, size.height);
      const bool full = size.outWidth == size.width;
      const Pixels wanted = full ? written.rgba : BoxFiltered(written.rgba, size.width, size.height, size.outWidth, size.outHeight);
      for (const engine::Sprite& sprite : {PackSprite(written.png), FileSprite(dir.path(), "p.png", written.png)}) {
        SCOPED_TRACE(sprite.name);
        const DecodedPicture picture = DecodePicture(sprite, dir.path(), size.drawnWidth, size.drawnHeight);
        ASSERT_TRUE(picture.surface) << picture.error;
        EXPECT_EQ(picture.sourceWidth, size.width);
        EXPECT_EQ(picture.sourceHeight, size.height);
        ASSERT_EQ(picture.surface->w, size.outWidth);
        ASSERT_EQ(picture.surface->h, size.outHeight);
        // Smaller, the sums are kept in single precision: a step either way where the exact
        // average sits on a half.
        EXPECT_EQ(FirstDifference(PixelsOf(*picture.surface), wanted, size.outWidth, full ? 0 : 1), "");
      }
    }
  }
}

// Feeds the scaler small pictures whose averages can be worked out by hand, so it is checked
// without leaning on BoxFiltered.
TEST(AreaScalerTest, KnownPatternsGiveTheirAverages) {
  struct Case {
    const char* what;
    int width, height;
    Pixels source;
    int outWidth, outHeight;
    Pixels wanted;
  };
  const Pixels a = {200, 100, 0, 255}, b = {100, 50, 250, 255}, c = {10, 20, 30, 40};
  auto repeat = [](std::initializer_list<Pixels> pixels, int times) {
    Pixels out;
    for (int t = 0; t < times; ++t)
      for (const Pixels& p : pixels) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // The wanted values are rounded to nearest: the checker's red is (200 + 100) / 2 = 150, and one
  // white pixel in four black-backed ones gives 63.75, so 64.
  const Case cases[] = {
      {"a 4x4 checker of 1-pixel squares", 4, 4, repeat({a, b, a, b, b, a, b, a}, 2), 2, 2, repeat({{150, 75, 125, 255}}, 4)},
      {"a solid colour, partly transparent, by an uneven 7x5 to 3x2", 7, 5, repeat({c}, 35), 3, 2, repeat({c}, 6)},
      {"a line one pixel wide keeps its share", 8, 1, repeat({{0, 0, 0, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}}, 2), 2, 1,
       repeat({{64, 64, 64, 255}}, 2)},
      // A straight average would turn the visible red brown with the hidden green.
      {"a transparent pixel's colour does not tint its visible neighbour", 2, 1, {255, 0, 0, 255, 0, 255, 0, 0}, 1, 1, {255, 0, 0, 128}},
      {"where nothing is visible, transparent black", 2, 2, repeat({{0, 0, 255, 0}}, 4), 1, 1, {0, 0, 0, 0}},
      {"a third of a pixel each way, 3 to 2", 3, 1, {90, 0, 0, 255, 0, 90, 0, 255, 0, 0, 90, 255}, 2, 1, {60, 30, 0, 255, 0, 30, 60, 255}},
      {"grown, each pixel is what it lies on, 2x1 to 3x3", 2, 1, {90, 0, 0, 255, 0, 90, 0, 255}, 3, 3,
       repeat({{90, 0, 0, 255}, {45, 45, 0, 255}, {0, 90, 0, 255}}, 3)},
  };
  for (const Case& test : cases) {
    // Prefilled with 7, a value found in no wanted picture, so an output byte the scaler fails to
    // write shows up as a difference.
    Pixels out(static_cast<std::size_t>(test.outWidth) * test.outHeight * 4, 7);
    AreaScaler scaler(test.width, test.height, out.data(), test.outWidth, test.outHeight, test.outWidth * 4);
    // Rows go in from top to bottom, once each, and the output is read right after the last one
    // with no closing call.
    for (int y = 0; y < test.height; ++y) scaler.AddRow(&test.source[static_cast<std::size_t>(y) * test.width * 4]);
    EXPECT_EQ(out, test.wanted) << test.what;
  }
}

TEST(PictureDecoderTest, ABrokenPngFileIsRefusedNamingTheFileAndTheFault) {
  testing_support::TempDir dir;
  const Written written = Make(kFormats[0], 40, 30);
  const std::string& png = written.png;
  std::string badChecksum = png;
  // A PNG chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte checksum. The
  // length therefore sits just before the type found here, and the checksum starts at type + 4 +
  // length.
  const std::size_t type = badChecksum.find("IDAT");
  std::size_t length = 0;
  // The cast to unsigned char matters: where char is signed, a byte of 0x80 or more would be
  // sign-extended and spoil the length.
  for (std::size_t i = type - 4; i < type; ++i) length = length << 8 | static_cast<unsigned char>(badChecksum[i]);
  badChecksum[type + 4 + length] = static_cast<char>(badChecksum[type + 4 + length] ^ 0x01);  // the data's checksum, not the data
  struct Case {
    const char* what;
    std::string bytes;
    bool fromPack;
    bool shows;
  };
  for (const Case& c : {Case{"cut short, from a file", png.substr(0, png.size() / 2), false, false},
                        Case{"cut short, from a pack", png.substr(0, png.size() / 2), true, false},
                        Case{"a wrong chunk checksum, from a file", badChecksum, false, false},
                        // The pack's own checksum vouches for its bytes; the chunk's is not read again.
                        Case{"a wrong chunk checksum, from a pack", badChecksum, true, true}}) {
    SCOPED_TRACE(c.what);
    const engine::Sprite sprite = c.fromPack ? PackSprite(c.bytes) : FileSprite(dir.path(), "broken.png", c.bytes);
    const DecodedPicture picture = DecodePicture(sprite, dir.path(), 40, 30);
    if (c.shows) {
      ASSERT_TRUE(picture.surface) << picture.error;
      // No tolerance, as only the checksum was altered and the pixel data is whole.
      EXPECT_EQ(FirstDifference(PixelsOf(*picture.surface), written.rgba, 40, 0), "");
      continue;
    }
    EXPECT_FALSE(picture.surface);
    const std::string from = c.fromPack ? "its pack's picture" : (dir.path() / "broken.png").string();
    const std::string start = "sprite '" + sprite.name + "': cannot load " + from + " (";
    EXPECT_EQ(picture.error.substr(0, start.size()), start) << picture.error;
    // The expected start ends at the opening bracket, so one more character could be just the
    // closing one. Anything longer means there is a reason between them.
    EXPECT_GT(picture.error.size(), start.size() + 1) << "no reason given: " << picture.error;
    EXPECT_EQ(picture.error.back(), ')');
  }
}

TEST(PictureDecoderTest, PicturesLibpngIsNotGivenStillLoadThroughSdlImage) {
  testing_support::TempDir dir;
  const Written written = Make(kFormats[0], 160, 96);
  // The surface borrows the pixels of written instead of copying them, so written has to outlive
  // it. The const_cast is only there for SDL's signature, as saving just reads them.
  std::unique_ptr<SDL_Surface, SdlDeleter> bmp(SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(written.rgba.data()), 160, 96, 32, 160 * 4, SDL_PIXELFORMAT_RGBA32));
  ASSERT_TRUE(bmp) << SDL_GetError();
  ASSERT_EQ(SDL_SaveBMP(bmp.get(), (dir.path() / "p.bmp").string().c_str()), 0) << SDL_GetError();
  engine::Sprite sprite;
  sprite.name = "bmp";
  sprite.file = "p.bmp";

  const DecodedPicture full = DecodePicture(sprite, dir.path(), 160, 96);
  ASSERT_TRUE(full.surface) << full.error;
  // Compared exactly in all four channels, so the alpha must survive the trip through the BMP file
  // too.
  EXPECT_EQ(FirstDifference(PixelsOf(*full.surface), written.rgba, 160, 0), "");

  const DecodedPicture smaller = DecodePicture(sprite, dir.path(), 40, 24);
  ASSERT_TRUE(smaller.surface) << smaller.error;
  EXPECT_EQ(smaller.sourceWidth, 160);
  EXPECT_EQ(smaller.sourceHeight, 96);
  // The width follows the aspect: 160 * 64 / 96 is 106.67, rounded to 107.
  EXPECT_EQ(smaller.surface->w, 107);  // one step of 64 rows down
  EXPECT_EQ(smaller.surface->h, 64);

  // Wider than a pack may carry: libpng is not asked, SDL_image reads it as it always did.
  const Written wide = Make(kFormats[1], 8193, 1);
  const DecodedPicture wideOne = DecodePicture(FileSprite(dir.path(), "wide.png", wide.png), dir.path(), 8193, 1);
  ASSERT_TRUE(wideOne.surface) << wideOne.error;
  EXPECT_EQ(FirstDifference(PixelsOf(*wideOne.surface), wide.rgba, 8193, 0), "");

  // Only the file changes, so the message below still names the sprite 'bmp'.
  sprite.file = "missing.bmp";
  const DecodedPicture missing = DecodePicture(sprite, dir.path(), 40, 24);
  EXPECT_FALSE(missing.surface);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix and leaves the wording of the reason open.
  EXPECT_EQ(missing.error.rfind("sprite 'bmp': cannot load " + (dir.path() / "missing.bmp").string() + " (", 0), 0u) << missing.error;
}

}  // namespace

// The build writes each rasterised picture again without row filters: the same pixels, every row
// stored plain, the other chunks as they were, and a file it cannot read left as it was.
#include "tools/PlainPng.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Holds what Decode reads. Empty pixels are the sign of a failed read, and a caller has to check
// for that first, since two failed reads would compare as equal. The width and height may be set
// even then, when the header was readable but the rows were not.
struct Decoded {
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0;
  std::vector<png_byte> pixels;
};

// Read with libpng's own simple reader, as a viewer would.
Decoded Decode(const fs::path& file) {
  png_image image{};
  // libpng's simple reader demands a zeroed struct with the version filled in, and refuses the
  // read otherwise.
  image.version = PNG_IMAGE_VERSION;
  Decoded out;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return out;
  out.width = image.width;
  out.height = image.height;
  // Beginning the read fills in the file's own format. Replacing it here makes libpng convert to
  // four bytes a pixel, and it must come before the size is taken, since PNG_IMAGE_SIZE follows
  // the format: 10 by 10 pixels give 400 bytes.
  image.format = PNG_FORMAT_RGBA;
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) out.pixels.clear();
  return out;
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The filter byte that starts each stored row (8-bit pictures without interlacing, as the
// rasteriser writes them), read from the file's inflated data.
std::vector<int> RowFilters(const fs::path& file, png_uint_32 width, png_uint_32 height, int channels) {
  const std::string bytes = Bytes(file);
  std::string data;
  // Starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
  // 4-byte checksum, so 12 bytes surround the data: the 13-byte header chunk at 8 puts the next
  // one at 8 + 12 + 13 = 33.
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const auto u = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const std::size_t length = (std::size_t(u(at)) << 24) | (u(at + 1) << 16) | (u(at + 2) << 8) | u(at + 3);
    // The IDAT chunks are slices of a single zlib stream, so they are joined before anything is
    // inflated.
    if (bytes.compare(at + 4, 4, "IDAT") == 0) data += bytes.substr(at + 8, length);
    at += 12 + length;
  }
  // One filter byte comes before the samples of a row: 10 pixels of 4 channels take 41 bytes.
  const std::size_t stride = 1 + std::size_t(width) * channels;
  std::vector<unsigned char> raw(stride * height);
  uLongf size = raw.size();
  // size goes in as the room available and comes back as the bytes written. A wrong channel count
  // or damaged data gives an empty list, which the callers' size checks catch.
  if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(data.data()), data.size()) != Z_OK || size != raw.size()) return {};
  std::vector<int> filters;
  for (png_uint_32 row = 0; row < height; ++row) filters.push_back(raw[row * stride]);
  return filters;
}

TEST(PlainPngTest, ARasterisedDrawingKeepsItsPixelsAndHasEveryRowStoredPlain) {
  testing_support::TempDir dir;
  for (const char* name : {"street-day", "apple"}) {
    SCOPED_TRACE(name);
    // The rasteriser's own output, as the build's step meets it.
    const fs::path svg = fs::path(TOBIN_SOURCE_DIR) / "story" / "art" / (std::string(name) + ".svg");
    const fs::path copy = dir.path() / (std::string(name) + ".png");
    const std::string command = "rsvg-convert --format png --output '" + copy.string() + "' '" + svg.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Decoded before = Decode(copy);
    ASSERT_FALSE(before.pixels.empty());
    const std::string rasterisedBytes = Bytes(copy);
    // The stored rows have the file's own channel count, not the four Decode converts to, so it is
    // taken from the header alone. Without a finishing read the image must be freed by hand.
    const int channels = [&] {
      png_image header{};
      header.version = PNG_IMAGE_VERSION;
      if (!png_image_begin_read_from_file(&header, copy.c_str())) return 0;
      png_image_free(&header);
      return int(PNG_IMAGE_SAMPLE_CHANNELS(header.format));
    }();
    const std::vector<int> rasterised = RowFilters(copy, before.width, before.height, channels);
    ASSERT_EQ(rasterised.size(), before.height);
    // Guards the test itself: had the rasteriser stored each row plain already, the count after
    // the rewrite would prove nothing.
    ASSERT_LT(std::count(rasterised.begin(), rasterised.end(), 0), static_cast<long>(before.height)) << "the rasteriser filters rows";
    std::string error;
    ASSERT_TRUE(tools::PlainPng::Rewrite(copy, error)) << error;
    const Decoded after = Decode(copy);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    EXPECT_EQ(after.pixels, before.pixels) << "the same pixels";
    const std::vector<int> filters = RowFilters(copy, after.width, after.height, channels);
    ASSERT_EQ(filters.size(), after.height);
    EXPECT_EQ(std::count(filters.begin(), filters.end(), 0), static_cast<long>(after.height)) << "every row stored plain";
    EXPECT_FALSE(fs::exists(copy.string() + ".plain")) << "nothing left beside it";
    // The signature takes 8 bytes and the header chunk 25, which leaves 18 of the 51 for the
    // background chunk: 12 around 6 bytes of data.
    EXPECT_EQ(Bytes(copy).substr(0, 51), rasterisedBytes.substr(0, 51)) << "the header and background chunks kept";
  }
}

TEST(PlainPngTest, AFileThatIsNoPngIsLeftAsItWasAndSaysWhy) {
  testing_support::TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::string png = Bytes(fs::path(TOBIN_BINARY_DIR) / "pictures" / "apple.png");
  // The cut file opens with a valid signature, so it cannot be turned away on its first bytes as
  // the text can.
  for (const Case& c : {Case{"text.png", "not a picture"}, Case{"cut.png", png.substr(0, png.size() / 2)}, Case{"empty.png", ""}}) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir.path() / c.name;
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before
    // Rewrite opens the file.
    std::ofstream(file, std::ios::binary) << c.bytes;
    std::string error;
    EXPECT_FALSE(tools::PlainPng::Rewrite(file, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Bytes(file), c.bytes) << "left as it was";
    EXPECT_FALSE(fs::exists(file.string() + ".plain"));
  }
  std::string error;
  EXPECT_FALSE(tools::PlainPng::Rewrite(dir.path() / "missing.png", error));
  EXPECT_EQ(error, "cannot be read");
}

}  // namespace

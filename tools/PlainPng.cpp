/*
 * Decodes a PNG with libpng into raw rows, encodes those rows again with the filter type set to
 * none, and puts the new pixel data into the original bytes in place of the old IDAT chunks. Both
 * passes work on strings in memory through the read and write callbacks. An error inside libpng
 * leaves its message in the caller's error string and jumps back to the setjmp of the pass that is
 * running, which frees the libpng structs. The result goes to a neighbouring file that is renamed
 * over the picture as the last step.
 */
#include "tools/PlainPng.h"

#include <png.h>

#include <csetjmp>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/assets/ContentBundle.h"
#include "engine/base/FileBytes.h"

namespace tools {

namespace {

// libpng requires that this handler does not return, so it ends in a jump; the message must be
// copied first, as the text may not outlive the call.
void OnError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  std::longjmp(png_jmpbuf(png), 1);
}
void OnWarning(png_structp, png_const_charp) {}

bool Fail(std::string& error, const char* why) {
  error = why;
  return false;
}

// Rows hold the unfiltered bytes packed at the file's own depth and colour type, because Decode
// asks libpng for no conversion.
struct Picture {
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0;
  std::vector<std::vector<png_byte>> rows;
};

struct Source {
  const std::string& bytes;
  std::size_t at = 0;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  // The position never passes the size, so the subtraction cannot wrap round, and a short file is
  // refused before a byte of this request is copied.
  if (source->bytes.size() - source->at < count) png_error(png, "is cut short");
  std::copy_n(source->bytes.data() + source->at, count, out);
  source->at += count;
}

void WriteBytes(png_structp png, png_bytep data, png_size_t count) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), count);
}
void Flush(png_structp) {}

bool Decode(const std::string& bytes, Picture& out, std::string& error) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Fail(error, "out of memory");
  }
  Source source{bytes};
  // Has to come before the first read, since an error raised by a later call lands here; returning
  // false then keeps the message OnError stored.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, ReadBytes);
  png_read_info(png, info);
  // Each row is read once, in order, which fits a picture stored in a single pass. A palette is
  // refused because Encode writes no PLTE chunk.
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) png_error(png, "is interlaced");
  if (png_get_valid(png, info, PNG_INFO_PLTE)) png_error(png, "has a palette");
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.depth = png_get_bit_depth(png, info);
  out.colourType = png_get_color_type(png, info);
  const png_size_t stride = png_get_rowbytes(png, info);
  out.rows.assign(out.height, std::vector<png_byte>(stride));
  for (auto& row : out.rows) png_read_row(png, row.data(), nullptr);
  // Reads on to the closing chunk, so a file cut short after its pixels is refused as well.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool Encode(Picture& picture, std::string& out, std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return Fail(error, "out of memory");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, WriteBytes, Flush);
  png_set_IHDR(png, info, picture.width, picture.height, picture.depth, picture.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (auto& row : picture.rows) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  // The cast through unsigned char stops a byte such as 0xff from being sign-extended over the
  // higher bytes. The bytes 00 00 01 02 give 258.
  const auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
  return (u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3);
}

// Where the IDAT chunks begin and end, and their data joined (the file was decoded whole, so its
// chunks are laid out soundly).
struct Idat {
  std::size_t begin = 0, end = 0;
  std::string data;
};
Idat FindIdat(const std::string& png) {
  Idat idat;
  // The walk starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the
  // data and a 4-byte CRC, so it takes 12 bytes more than its data: an IDAT at 33 with 100 bytes
  // of data has them from 41 and ends at 145.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = BigEndian(png, at);
    if (png.compare(at + 4, 4, "IDAT") == 0) {
      if (idat.data.empty()) idat.begin = at;
      idat.data.append(png, at + 8, length);
      idat.end = at + 12 + length;
    }
    at += 12 + length;
  }
  return idat;
}

void PutBigEndian(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

std::string ReadFile(const std::filesystem::path& file, bool& ok) {
  std::optional<std::string> bytes = engine::ReadFileBytes(file);
  ok = bytes.has_value();
  return bytes ? std::move(*bytes) : std::string();
}

}  // namespace

bool PlainPng::Rewrite(const std::filesystem::path& file, std::string& error) {
  bool ok = false;
  const std::string original = ReadFile(file, ok);
  if (!ok || !std::filesystem::is_regular_file(file)) return Fail(error, "cannot be read");
  Picture picture;
  if (!Decode(original, picture, error)) return false;
  std::string plain;
  if (!Encode(picture, plain, error)) return false;
  // Only the pixel data changes: every other chunk of the file stays where and as it was.
  const Idat before = FindIdat(original), after = FindIdat(plain);
  // Everything from the first IDAT to the end of the last gives way to one chunk, however many
  // there were.
  std::string rewritten = original.substr(0, before.begin);
  // The CRC of a chunk covers its type and data but not its length, so these two are joined apart
  // from the length.
  std::string chunk = "IDAT" + after.data;
  PutBigEndian(rewritten, static_cast<std::uint32_t>(after.data.size()));
  rewritten += chunk;
  PutBigEndian(rewritten, engine::ContentBundle::Crc32(chunk));
  rewritten += original.substr(before.end);
  // Written beside the file and moved over it, so a failed write leaves the picture as it was.
  std::filesystem::path next = file;
  next += ".plain";
  {
    // The block ends the stream before the rename below, so the file is closed when it is moved.
    std::ofstream out(next, std::ios::binary | std::ios::trunc);
    out << rewritten;
    out.flush();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(next, ignored);
      return Fail(error, "cannot be written");
    }
  }
  std::error_code ec;
  std::filesystem::rename(next, file, ec);
  if (ec) {
    error = "cannot be replaced: " + ec.message();
    return false;
  }
  return true;
}

}  // namespace tools

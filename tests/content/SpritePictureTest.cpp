// A sprite's picture inside a pack: base64 text of a whole PNG file, checked as the bundle is read,
// and the plain checks beneath it (Base64, PngFile, the size a drawing declares).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/ContentComponents.h"
#include "economy/SkinContentComponents.h"
#include "core/LevelAsset.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/PngFile.h"
#include "engine/base/Base64.h"
#include "tools/SpritePictures.h"
#include "support/BundleParts.h"

using namespace engine;
using nlohmann::json;

namespace {

namespace fs = std::filesystem;

// A real picture, rasterised by the build from story/art/coin.svg: 140 x 140 pixels.
std::string Coin() {
  // Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
  // string here, not an error, so the size assertion in the PngFile test is what reports a missing
  // picture.
  std::ifstream in(fs::path(TOBIN_BINARY_DIR) / "pictures/coin.png", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// PNG stores its integers with the high byte first. The cast to unsigned char matters: a plain
// char of 0x80 or more may be negative, and its sign bits would then overwrite the bytes already
// gathered in v.
std::uint32_t BigEndian(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Overwrites four bytes in place and never grows the string, so at + 4 must lie within it.
void PutBigEndian(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// The first chunk (IHDR) with a field changed and its checksum made right again, so only that
// field is wrong.
std::string WithHeader(std::string png, std::size_t field, std::uint32_t value, int size = 4) {
  // The file opens with an 8-byte signature, a 4-byte length and a 4-byte type, so IHDR's data
  // starts at byte 16 and field counts from there: 0 is the width, 4 the height, 8 the bit depth,
  // 12 the interlace method. The last two are single bytes and need size 1, or their neighbours
  // would be overwritten.
  if (size == 4)
    PutBigEndian(png, 16 + field, value);
  else
    png[16 + field] = static_cast<char>(value);
  // A chunk's checksum covers its type and data but not its length: 4 + 13 = 17 bytes from byte
  // 12, which ends at byte 29, where the checksum itself is stored.
  PutBigEndian(png, 29, ContentBundle::Crc32(std::string_view(png).substr(12, 17)));
  return png;
}

// The picture goes into the document itself as base64 text, in contrast to handing the writer raw
// bytes beside the data.
json SpriteData(int width, int height, const std::string& png) {
  return {{"width", width}, {"height", height}, {"color", {1, 1, 1, 1}}, {"png", Base64::Encode(png)}};
}

// Builds a pack by hand so that a test can pick any version and payload. The header is 20 bytes:
// seven letters and the literal's closing zero, then the version at 8, the payload size at 12 and
// its checksum at 16, each with the low byte first. Size and checksum match the payload, so a
// refusal comes from what the payload says.
std::string Frame(const std::string& payload, std::uint32_t version) {
  std::string bytes = std::string("TOBINPK", 8) + std::string(12, '\0');
  for (int i = 0; i < 4; ++i) {
    bytes[8 + i] = static_cast<char>((version >> (8 * i)) & 0xFF);
    bytes[12 + i] = static_cast<char>((payload.size() >> (8 * i)) & 0xFF);
    bytes[16 + i] = static_cast<char>((ContentBundle::Crc32(payload) >> (8 * i)) & 0xFF);
  }
  return bytes + payload;
}

// Registers the content kinds once, before the first test of the suite. The tests that read or
// write packs use this fixture; those of Base64, PngFile and SvgSize do without it.
struct SpritePictureTest : ::testing::Test {
  static void SetUpTestSuite() {
    RegisterContentComponents();
    RegisterSkinContentComponents();
    RegisterLevelAssetKind();
  }
};

}  // namespace

TEST(Base64, RoundTripsEveryLengthAndRefusesLooseText) {
  std::string bytes;
  // As 37 is odd, the first 256 products differ in their low byte, so every byte value occurs,
  // zero and those above 127 included.
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 37);
  // Base64 works on groups of three bytes, so the lengths cover nothing at all, each remainder on
  // both sides of a full group, and a long text ending in a partial group (299 = 99 x 3 + 2).
  for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 299u}) {
    std::string fault;
    auto back = Base64::Decode(Base64::Encode(bytes.substr(0, n)), fault);
    ASSERT_TRUE(back) << n << ": " << fault;
    EXPECT_EQ(*back, bytes.substr(0, n));
  }
  EXPECT_EQ(Base64::Encode("Man"), "TWFu");
  EXPECT_EQ(Base64::Encode("Ma"), "TWE=");
  EXPECT_EQ(Base64::Encode("M"), "TQ==");
  // Positions in the faults count from 0. In "TR==" one byte needs only the top two bits of the
  // second character; R is 17, binary 010001, so a stray bit is left, while Q (16) leaves none. In
  // "TWF=" F is 5, binary 000101, and its low two bits must be zero. Refusing these keeps one
  // spelling for each byte string. The last case uses the URL alphabet, which is refused too.
  struct Case {
    std::string text, fault;
  } cases[] = {
      {"TWFu\n", "its length (5) is not a multiple of 4"},
      {"TW u", "a character outside the alphabet at character 2"},
      {"TW=u", "a character outside the alphabet at character 2"},
      {"TQ=", "its length (3) is not a multiple of 4"},
      {"TR==", "the last character before the padding has bits set that carry no data"},
      {"TWF=", "the last character before the padding has bits set that carry no data"},
      {"T===", "a character outside the alphabet at character 1"},
      {"TWFu-_==", "a character outside the alphabet at character 4"},
  };
  for (auto& c : cases) {
    std::string fault;
    EXPECT_FALSE(Base64::Decode(c.text, fault)) << c.text;
    EXPECT_EQ(fault, "is not base64: " + c.fault) << c.text;
  }
}

TEST(PngFile, GivesTheSizeOfASoundFileAndRefusesABrokenOne) {
  const std::string coin = Coin();
  // An assertion and not an expectation, because the lines below index into the picture and slice
  // it.
  ASSERT_GT(coin.size(), 100u) << "the build rasterises story/art into build/pictures";
  std::string fault;
  auto info = PngFile::Check(coin, fault);
  ASSERT_TRUE(info) << fault;
  EXPECT_EQ(info->width, 140);
  EXPECT_EQ(info->height, 140);

  std::string badCrc = coin;
  // Byte 20 is the top byte of the height, so the height becomes huge as well. The expected fault
  // still names the checksum, which fixes the order: the checksum is compared before the fields
  // are judged.
  badCrc[20] ^= 0x01;  // inside IHDR's data
  std::string idatRenamed = coin;
  const std::size_t idat = coin.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  // The new name has the same length, so no offset moves. Its capital first letter marks the chunk
  // as critical, which a reader may not skip when it does not know it.
  idatRenamed.replace(idat, 4, "IDAX");
  // The data length stands in the four bytes before the type, and the checksum follows the data.
  // It is recomputed over the new name and the data, otherwise the checksum fault would hide the
  // one wanted.
  PutBigEndian(idatRenamed, idat + 4 + BigEndian(coin, idat - 4), ContentBundle::Crc32(std::string_view(idatRenamed).substr(idat, 4 + BigEndian(coin, idat - 4))));
  // The cut at 8 + 5 leaves the signature and five bytes of the first chunk's length and type. The
  // last 12 bytes of the file are the whole IEND chunk: length, type and checksum with no data.
  struct Case {
    const char* name;
    std::string bytes;
    std::string fault;  // the start, after "is not a sound PNG file: "
  } cases[] = {
      {"empty", "", "no PNG signature"},
      {"another format", "GIF89a" + coin.substr(6), "no PNG signature"},
      {"cut short", coin.substr(0, coin.size() / 2), "a chunk longer than the file"},
      {"cut in a chunk header", coin.substr(0, 8 + 5), "truncated (chunk 0 at byte 8)"},
      {"without its end", coin.substr(0, coin.size() - 12), "truncated"},
      {"bytes after the end", coin + "x", "1 bytes after the IEND chunk"},
      {"a checksum that does not match", badCrc, "the IHDR chunk's checksum does not match (chunk 0 at byte 8)"},
      {"no width", WithHeader(coin, 0, 0), "a size of 0x140 pixels"},
      {"too large to decode safely", WithHeader(coin, 4, PngFile::kMaxSide + 1), "a size of 140x8193 pixels"},
      {"a bit depth the colour type cannot have", WithHeader(coin, 8, 3, 1), "bit depth 3 with colour type"},
      {"an unknown interlace method", WithHeader(coin, 12, 2, 1), "an unknown compression, filter or interlace method"},
      {"an unknown critical chunk", idatRenamed, "an unknown critical chunk 'IDAX'"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(PngFile::Check(c.bytes, why));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the rest of the message stays free.
    EXPECT_EQ(why.rfind("is not a sound PNG file: " + c.fault, 0), 0u) << why;
  }
}

TEST_F(SpritePictureTest, APackCarriesThePicturesBytesAndTheReaderChecksThem) {
  const std::string coin = Coin();
  const json flat = {{"width", 140}, {"height", 140}, {"color", {1, 1, 1, 1}}};
  // The writer puts the bytes in the data section; base64 text in the document reads the same.
  for (const std::string& written : {ContentBundle::Write({{"coin", "sprite", flat, coin}}),
                                     ContentBundle::Write({{"coin", "sprite", SpriteData(140, 140, coin)}})}) {
    auto bundle = ContentBundle::Read(written, "pack");
    auto sprite = bundle->FindSprite("coin");
    ASSERT_TRUE(sprite && sprite->png);
    EXPECT_EQ(*sprite->png, coin);
    EXPECT_TRUE(sprite->file.empty());
    // The sprite is still held here, so its picture must not point into memory that the bundle
    // gives up.
    bundle->Unload();
    EXPECT_EQ(*sprite->png, coin) << "the bytes live as long as the sprite";
  }

  json withFile = flat;
  withFile["file"] = "sprites/coin.png";
  json notBase64 = SpriteData(140, 140, coin);
  // Twelve characters and a line break make 13, so the length check refuses it.
  notBase64["png"] = "iVBORw0KGgo=\n";
  // IHDR ends at byte 33 and the next chunk at 51, which leaves 9 bytes of chunk 2, fewer than the
  // 12 that even an empty chunk takes.
  std::string truncated = coin.substr(0, 60);
  json narrower = flat;
  // Only the height differs from the picture's, so comparing widths alone would let it pass.
  narrower["height"] = 120;
  // A document whose picture reference is `png`, over a data section holding the coin.
  auto referring = [&](const json& png, std::uint32_t version) {
    json sprite = flat;
    sprite["png"] = png;
    const std::string document = R"({"assets":[{"name":"coin","kind":"sprite","data":)" + sprite.dump() + "}]}";
    // Below the data section format the payload is the document alone and the coin is not in it;
    // the version is then what the reader must complain of. From that format on, the coin follows
    // the document.
    return version < ContentBundle::kDataSectionFormat ? Frame(document, version)
                                                       : testing_support::JoinBundle({version, document, coin});
  };
  // The references are measured against this size. Offset 1 with the full length ends one byte too
  // far, and the far one sums to 4294967294, which a signed 32-bit addition could not hold.
  const std::size_t size = coin.size();
  // The last two cases concern the payload's own layout in format 4, where four bytes of JSON
  // length, low byte first, precede the document: 0x10 promises 16 bytes with only "{}" behind it.
  // Such faults belong to no asset, so dashes stand in place of asset and field.
  struct Case {
    const char* name;
    std::string bytes;
    std::string said;  // after "pack: "
  } cases[] = {
      {"a size the picture does not have", ContentBundle::Write({{"coin", "sprite", narrower, coin}}),
       "coin: png: the picture is 140x140 pixels, the sprite 140x120"},
      {"a broken picture", ContentBundle::Write({{"coin", "sprite", flat, truncated}}),
       "coin: png: is not a sound PNG file: truncated (chunk 2 at byte 51)"},
      {"not base64", ContentBundle::Write({{"coin", "sprite", notBase64}}), "coin: png: is not base64: its length (13)"},
      {"a picture both in the pack and in a file", ContentBundle::Write({{"coin", "sprite", withFile, coin}}),
       "coin: png: a sprite has its picture in the pack or in a file, not both"},
      {"a picture in a format 1 file",
       Frame(R"({"assets":[{"name":"coin","kind":"sprite","data":)" + SpriteData(140, 140, coin).dump() + "}]}", 1),
       "coin: png: needs format 2; this file says format 1"},
      {"a reference in a format 3 file", referring({{"offset", 0}, {"length", size}}, 3),
       "coin: png: a picture in the data section needs format 4; this file says format 3"},
      {"a reference past the data section", referring({{"offset", 1}, {"length", size}}, 4),
       "coin: png: bytes 1 to " + std::to_string(size + 1) + " are outside the data section (" + std::to_string(size) + " bytes)"},
      {"a reference far past it", referring({{"offset", 2147483647}, {"length", 2147483647}}, 4),
       "coin: png: bytes 2147483647 to 4294967294 are outside the data section"},
      {"an empty reference", referring({{"offset", 0}, {"length", 0}}, 4), "coin: png.length: must be a whole number from 1 to"},
      {"a misspelt reference", referring({{"offset", 0}, {"lenght", size}}, 4), "coin: png.length: is missing"},
      {"a number for a picture", referring(7, 4), "coin: png: must be base64 text or a reference {offset, length} into the data section"},
      {"a document longer than the payload", Frame(std::string("\x10\0\0\0{}", 6), 4),
       "-: -: the JSON length is 16 bytes, the payload holds 2 after it"},
      {"a payload too short for the length", Frame("{}", 4), "-: -: payload of 2 bytes is too short for its JSON length (4 bytes)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // Reading must throw; coming back normally is the failure recorded on the next line.
      ContentBundle::Read(c.bytes, "pack");
      ADD_FAILURE() << "read";
    } catch (const BundleError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("pack: " + c.said, 0), 0u) << e.what();
    }
  }
}

// Packs written before pictures travelled inside them still read, flat colours and files alike.
TEST_F(SpritePictureTest, AFormat1PackStillReads) {
  // In format 1 the JSON starts right after the header, with no length before it.
  const std::string payload =
      R"({"assets":[{"name":"flat","kind":"sprite","data":{"width":4,"height":2,"color":[1,0,0,1]}},)"
      R"({"name":"filed","kind":"sprite","data":{"width":64,"height":32,"file":"sprites/key.png"}}]})";
  auto bundle = ContentBundle::Read(Frame(payload, 1), "old-pack");
  ASSERT_TRUE(bundle->FindSprite("flat"));
  EXPECT_FALSE(bundle->FindSprite("flat")->png);
  EXPECT_EQ(bundle->FindSprite("filed")->file, "sprites/key.png");
}

TEST(SpritePictures, ReadsTheSizeADrawingDeclares) {
  // Only whole numbers pass, bare or with px. The attribute's full name must match, so data-width
  // does not count as width, and an svg element nested in another root is not taken for the root.
  struct Case {
    std::string svg;
    int width, height;  // 0: refused
    std::string fault;
  } cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="140" height="320" viewBox="0 0 140 320"></svg>)", 140, 320, ""},
      {"<?xml version=\"1.0\"?>\n<!-- a note -->\n<svg height='96px' width='96px'/>", 96, 96, ""},
      {R"(<svg viewBox="0 0 10 10"></svg>)", 0, 0, "the <svg> root has no width attribute"},
      {R"(<svg width="10.5" height="10"></svg>)", 0, 0, "the <svg> root's width '10.5' is not a whole number of pixels"},
      {R"(<svg width="100%" height="10"></svg>)", 0, 0, "the <svg> root's width '100%' is not a whole number of pixels"},
      {R"(<svg data-width="10" height="10"></svg>)", 0, 0, "the <svg> root has no width attribute"},
      {R"(<html><svg width="10" height="10"/></html>)", 0, 0, "has no <svg> root element"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.svg);
    std::string fault;
    auto size = tools::SpritePictures::SvgSize(c.svg, fault);
    if (c.width == 0) {
      EXPECT_FALSE(size);
      EXPECT_EQ(fault, c.fault);
    } else {
      ASSERT_TRUE(size) << fault;
      EXPECT_EQ(*size, std::make_pair(c.width, c.height));
    }
  }
}

#pragma once
// AreaScaler: resizes an RGBA picture while its rows arrive, top to bottom, so a picture drawn
// smaller than it is made never needs a full-size copy. Each output pixel is the average of the
// source area it covers (a box filter over exact, fractional overlaps), which keeps thin lines and
// fine patterns that a two-tap linear stretch skips over when it shrinks by more than half.
//
// The average is weighted by alpha: colours are summed premultiplied and divided by the summed
// alpha again, so a transparent pixel's colour (often black) does not darken the edge of what is
// visible beside it; the result stays straight (non-premultiplied) RGBA like its source. Where
// everything covered is fully transparent the pixel is transparent black, as the rasteriser writes
// transparent pixels anyway.
//
// Memory: two rows of running sums over the source's width, and the tables of overlaps; the output
// rows are written into the caller's buffer as soon as the last source row they cover has come.
#include <cstdint>
#include <vector>

namespace app::window {

class AreaScaler {
 public:
  // `out` has `outHeight` rows of `outWidth` RGBA pixels, `outPitch` bytes apart; all sizes > 0.
  AreaScaler(int sourceWidth, int sourceHeight, std::uint8_t* out, int outWidth, int outHeight, int outPitch);

  // The next source row: sourceWidth RGBA pixels. Rows beyond sourceHeight are ignored.
  void AddRow(const std::uint8_t* rgba);

 private:
  // Running sums per source column of the current output row, each weighted by its rows' overlap:
  // premultiplied red, green, blue, then alpha.
  static constexpr int kSums = 4;
  struct Span {
    int first = 0, count = 0;  // source columns an output column covers
    int weights = 0;           // where their weights start in weights_
  };

  void EmitRow();

  int sourceWidth_, sourceHeight_;
  std::uint8_t* out_;
  int outHeight_, outPitch_;  // the width is spans_.size()
  std::vector<Span> spans_;
  std::vector<float> weights_;  // per span, each column's share of the output column (sum 1)
  std::vector<float> sums_;     // kSums per source column
  std::vector<float> next_;     // the same for the next output row, begun by a row that ends this one
  int sourceRow_ = 0, outRow_ = 0;
};

}  // namespace app::window

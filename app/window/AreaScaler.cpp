#include "app/window/AreaScaler.h"

#include <algorithm>
#include <cmath>

namespace app::window {

namespace {

std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

// Positions are counted in units that make both grids whole: source pixel i spans
// [i * outSize, (i + 1) * outSize) and output pixel o spans [o * sourceSize, (o + 1) * sourceSize),
// so every overlap is an exact integer and the shares of an output pixel add up to one.
AreaScaler::AreaScaler(int sourceWidth, int sourceHeight, std::uint8_t* out, int outWidth, int outHeight, int outPitch)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), out_(out), outWidth_(outWidth), outHeight_(outHeight),
      outPitch_(outPitch), spans_(static_cast<std::size_t>(outWidth)),
      sums_(static_cast<std::size_t>(sourceWidth) * kSums, 0.0f) {
  const std::int64_t sw = sourceWidth, ow = outWidth;
  for (std::int64_t o = 0; o < ow; ++o) {
    const std::int64_t begin = o * sw, end = (o + 1) * sw;
    Span& span = spans_[static_cast<std::size_t>(o)];
    span.first = static_cast<int>(begin / ow);
    span.weights = static_cast<int>(weights_.size());
    for (std::int64_t i = span.first; i < sw && i * ow < end; ++i) {
      const std::int64_t overlap = std::min(end, (i + 1) * ow) - std::max(begin, i * ow);
      weights_.push_back(static_cast<float>(static_cast<double>(overlap) / static_cast<double>(sw)));
      ++span.count;
    }
  }
}

void AreaScaler::AddRow(const std::uint8_t* rgba) {
  if (sourceRow_ >= sourceHeight_) return;
  const std::int64_t sh = sourceHeight_, oh = outHeight_;
  const std::int64_t begin = sourceRow_ * oh, end = (sourceRow_ + 1) * oh;
  // The output rows this source row overlaps, in order; each is finished once its span has ended.
  while (outRow_ < outHeight_) {
    const std::int64_t rowBegin = outRow_ * sh, rowEnd = (outRow_ + 1) * sh;
    const std::int64_t overlap = std::min(end, rowEnd) - std::max(begin, rowBegin);
    if (overlap > 0) Accumulate(rgba, static_cast<float>(static_cast<double>(overlap) / static_cast<double>(sh)));
    if (rowEnd > end) break;
    EmitRow();
  }
  ++sourceRow_;
}

void AreaScaler::Accumulate(const std::uint8_t* rgba, float weight) {
  float* sums = sums_.data();
  for (int x = 0; x < sourceWidth_; ++x, rgba += 4, sums += kSums) {
    const float r = rgba[0], g = rgba[1], b = rgba[2], a = rgba[3];
    const float wa = weight * a;
    sums[0] += wa * r;
    sums[1] += wa * g;
    sums[2] += wa * b;
    sums[3] += wa;
    sums[4] += weight * r;
    sums[5] += weight * g;
    sums[6] += weight * b;
  }
}

void AreaScaler::EmitRow() {
  std::uint8_t* row = out_ + static_cast<std::ptrdiff_t>(outRow_) * outPitch_;
  for (const Span& span : spans_) {
    float total[kSums] = {};
    const float* weight = weights_.data() + span.weights;
    const float* sums = sums_.data() + static_cast<std::size_t>(span.first) * kSums;
    for (int i = 0; i < span.count; ++i, sums += kSums)
      for (int c = 0; c < kSums; ++c) total[c] += weight[i] * sums[c];
    // Below a thousandth of one alpha step the premultiplied sums are mostly rounding.
    if (total[3] > 1e-3f) {
      for (int c = 0; c < 3; ++c) row[c] = ToByte(total[c] / total[3]);
    } else {
      for (int c = 0; c < 3; ++c) row[c] = ToByte(total[4 + c]);
    }
    row[3] = ToByte(total[3]);
    row += 4;
  }
  std::fill(sums_.begin(), sums_.end(), 0.0f);
  ++outRow_;
}

}  // namespace app::window

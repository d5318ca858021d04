#include "app/window/AreaScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace app::window {

namespace {

// Four channels at once (GCC's and Clang's vector types), loaded and stored unaligned.
using Bytes4 = std::uint8_t __attribute__((vector_size(4)));
using Float4 = float __attribute__((vector_size(16)));

Bytes4 LoadBytes(const std::uint8_t* at) {
  Bytes4 v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
Float4 Load(const float* at) {
  Float4 v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
void Store(float* at, Float4 v) { std::memcpy(at, &v, sizeof v); }

// Rounded to the nearest step; the sums are never negative.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::min(v, 255.0f) + 0.5f); }

}  // namespace

// Positions are counted in units that make both grids whole: source pixel i spans
// [i * outSize, (i + 1) * outSize) and output pixel o spans [o * sourceSize, (o + 1) * sourceSize),
// so every overlap is an exact integer and the shares of an output pixel add up to one.
AreaScaler::AreaScaler(int sourceWidth, int sourceHeight, std::uint8_t* out, int outWidth, int outHeight, int outPitch)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), out_(out), outWidth_(outWidth), outHeight_(outHeight),
      outPitch_(outPitch), spans_(static_cast<std::size_t>(outWidth)),
      row_(static_cast<std::size_t>(sourceWidth) * kSums), sums_(row_.size(), 0.0f) {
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
  Premultiply(rgba);
  const std::int64_t sh = sourceHeight_, oh = outHeight_;
  const std::int64_t begin = sourceRow_ * oh, end = (sourceRow_ + 1) * oh;
  // The output rows this source row overlaps, in order; each is finished once its span has ended.
  while (outRow_ < outHeight_) {
    const std::int64_t rowBegin = outRow_ * sh, rowEnd = (outRow_ + 1) * sh;
    const std::int64_t overlap = std::min(end, rowEnd) - std::max(begin, rowBegin);
    if (overlap > 0) Accumulate(static_cast<float>(static_cast<double>(overlap) / static_cast<double>(sh)));
    if (rowEnd > end) break;
    EmitRow();
  }
  ++sourceRow_;
}

void AreaScaler::Premultiply(const std::uint8_t* rgba) {
  float* out = row_.data();
  for (int x = 0; x < sourceWidth_; ++x, rgba += 4, out += kSums) {
    const Float4 pixel = __builtin_convertvector(LoadBytes(rgba), Float4);
    Store(out, pixel * Float4{pixel[3], pixel[3], pixel[3], 1});
  }
}

void AreaScaler::Accumulate(float weight) {
  float* sums = sums_.data();
  const float* row = row_.data();
  for (int x = 0; x < sourceWidth_; ++x, sums += kSums, row += kSums) Store(sums, Load(sums) + weight * Load(row));
}

void AreaScaler::EmitRow() {
  std::uint8_t* out = out_ + static_cast<std::ptrdiff_t>(outRow_) * outPitch_;
  for (const Span& span : spans_) {
    Float4 total = {};
    const float* weight = weights_.data() + span.weights;
    const float* sums = sums_.data() + static_cast<std::size_t>(span.first) * kSums;
    for (int i = 0; i < span.count; ++i, sums += kSums) total += weight[i] * Load(sums);
    // Below a thousandth of one alpha step the premultiplied sums are mostly rounding: transparent.
    const float alpha = total[3];
    const float unpremultiply = alpha > 1e-3f ? 1 / alpha : 0;
    const Float4 straight = total * Float4{unpremultiply, unpremultiply, unpremultiply, 1};
    for (int c = 0; c < kSums; ++c) out[c] = ToByte(straight[c]);
    out += 4;
  }
  std::fill(sums_.begin(), sums_.end(), 0.0f);
  ++outRow_;
}

}  // namespace app::window

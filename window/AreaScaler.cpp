#include "window/AreaScaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if !defined(__SSE2__)
using Int4 = std::int32_t __attribute__((vector_size(16)));
#endif

// Rounded to the nearest step; the sums are never negative.
void StoreBytes(std::uint8_t* at, Float4 v) {
  const Float4 rounded = (v < 255.0f ? v : 255.0f) + 0.5f;
#if defined(__SSE2__)
  const __m128i whole = _mm_cvttps_epi32(rounded);
  const std::int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(whole, whole), whole));
#else
  const Bytes4 bytes = __builtin_convertvector(__builtin_convertvector(rounded, Int4), Bytes4);
#endif
  std::memcpy(at, &bytes, sizeof bytes);
}

Float4 Premultiplied(Float4 pixel) { return pixel * Float4{pixel[3], pixel[3], pixel[3], 1}; }

// A source row added, premultiplied and weighted, to one row of sums or to two at once (the row
// where an output row ends and the next begins), so its bytes are read and widened only once.
template <bool kTwo>
void AddPremultiplied(const std::uint8_t* rgba, int width, float weight, float* sums, float nextWeight, float* nextSums) {
  auto add = [&](Float4 pixel) {
    const Float4 premultiplied = Premultiplied(pixel);
    Store(sums, Load(sums) + weight * premultiplied);
    sums += 4;
    if constexpr (kTwo) {
      Store(nextSums, Load(nextSums) + nextWeight * premultiplied);
      nextSums += 4;
    }
  };
  int x = 0;
#if defined(__SSE2__)
  // Four pixels' bytes widened together; the compiler would widen them one byte at a time.
  const __m128i zero = _mm_setzero_si128();
  for (; x + 4 <= width; x += 4, rgba += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba));
    const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
    add(_mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero)));
    add(_mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero)));
    add(_mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero)));
    add(_mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero)));
  }
#endif
  for (; x < width; ++x, rgba += 4) add(__builtin_convertvector(LoadBytes(rgba), Float4));
}

}  // namespace

// Positions are counted in units that make both grids whole: source pixel i spans
// [i * outSize, (i + 1) * outSize) and output pixel o spans [o * sourceSize, (o + 1) * sourceSize),
// so every overlap is an exact integer and the shares of an output pixel add up to one.
AreaScaler::AreaScaler(int sourceWidth, int sourceHeight, std::uint8_t* out, int outWidth, int outHeight, int outPitch)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), out_(out), outHeight_(outHeight),
      outPitch_(outPitch), spans_(static_cast<std::size_t>(outWidth)),
      sums_(static_cast<std::size_t>(sourceWidth) * kSums, 0.0f), next_(sums_.size(), 0.0f) {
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
  auto share = [&](int row) {
    const std::int64_t overlap = std::min(end, (row + 1) * sh) - std::max(begin, row * sh);
    return static_cast<float>(static_cast<double>(overlap) / static_cast<double>(sh));
  };
  // The output rows this source row overlaps: the current one, and those after it that begin
  // before this row ends; all but the last end inside it.
  const int last = static_cast<int>(std::min(oh - 1, (end - 1) / sh));
  if (last == outRow_) {
    AddPremultiplied<false>(rgba, sourceWidth_, share(outRow_), sums_.data(), 0, nullptr);
  } else if (last == outRow_ + 1) {
    AddPremultiplied<true>(rgba, sourceWidth_, share(outRow_), sums_.data(), share(last), next_.data());
    EmitRow();
    std::swap(sums_, next_);
  } else {  // only when growing
    for (; outRow_ < last; EmitRow()) AddPremultiplied<false>(rgba, sourceWidth_, share(outRow_), sums_.data(), 0, nullptr);
    AddPremultiplied<false>(rgba, sourceWidth_, share(last), sums_.data(), 0, nullptr);
  }
  if ((outRow_ + 1) * sh <= end) EmitRow();
  ++sourceRow_;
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
    StoreBytes(out, total * Float4{unpremultiply, unpremultiply, unpremultiply, 1});
    out += 4;
  }
  std::fill(sums_.begin(), sums_.end(), 0.0f);
  ++outRow_;
}

}  // namespace app::window

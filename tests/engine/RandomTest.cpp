/*
 * Checks the contract of Random: equal seeds give equal sequences, int ranges leave out the upper
 * bound, float ranges may include it, and empty or reversed ranges have defined results. The seeds
 * are fixed, so the statistical checks give the same outcome on each run.
 */
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace engine {
namespace {

TEST(RandomTest, SameSeedGivesTheSameSequence) {
  // Alternates the int and the float overload, picked by the argument types, so the order of mixed
  // draws is compared too.
  auto draw = [](Random& r) {
    std::vector<double> out;
    for (int i = 0; i < 50; ++i) {
      out.push_back(r.Range(0, 1000));
      out.push_back(r.Range(-1.0f, 1.0f));
    }
    return out;
  };
  Random a(42), b(42), c(43);
  std::vector<double> first = draw(a);
  EXPECT_EQ(first, draw(b));
  EXPECT_NE(first, draw(c));
  a.Seed(42);  // reseeding starts the sequence over
  EXPECT_EQ(first, draw(a));
}

TEST(RandomTest, IntRangeIsHalfOpenAndReachesEveryValue) {
  struct Case {
    int min, max;
  };
  // Includes a range of a single value, one across zero, and ranges at both ends of int, where
  // careless arithmetic would overflow.
  const Case cases[] = {{0, 2}, {0, 7}, {-3, 3}, {10, 11}, {INT_MIN, INT_MIN + 3}, {INT_MAX - 4, INT_MAX}};
  Random random(7);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << ")");
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = random.Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
      seen.insert(v);
    }
    // Half-open means max - min values: [-3, 3) has six, -3 to 2. The subtraction is done in long
    // long.
    EXPECT_EQ(seen.size(), static_cast<size_t>(static_cast<long long>(c.max) - c.min));
  }
  // The widest range must not overflow.
  for (int i = 0; i < 1000; ++i) ASSERT_LT(random.Range(INT_MIN, INT_MAX), INT_MAX);
}

TEST(RandomTest, FloatRangeStaysInTheClosedRange) {
  struct Case {
    float min, max;
  };
  // The bounds 2.5 and 2.5000002 are neighbouring floats, so rounding has no room for a value in
  // between.
  const Case cases[] = {{0, 1}, {-5, 5}, {2.5f, 2.5000002f}, {1e30f, 3e38f}, {-1e-30f, 1e-30f}};
  Random random(11);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << "]");
    // Both start at the opposite end, so the first draw replaces them.
    float lowest = c.max, highest = c.min;
    for (int i = 0; i < 5000; ++i) {
      float v = random.Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LE(v, c.max);
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    // Spread over the range, not stuck at one end (in double: the one-step range has no float tenth).
    const double tenth = (static_cast<double>(c.max) - c.min) / 10;
    EXPECT_LE(lowest, c.min + tenth);
    EXPECT_GE(highest, c.max - tenth);
  }
}

TEST(RandomTest, DegenerateRanges) {
  Random random(3);
  struct IntCase {
    int min, max, expected;
  };
  // When max is not above min, min comes back: (5, 4) gives 5.
  const IntCase ints[] = {{5, 5, 5}, {5, 4, 5}, {-2, -9, -2}, {INT_MAX, INT_MIN, INT_MAX}};
  for (const auto& c : ints) EXPECT_EQ(random.Range(c.min, c.max), c.expected) << c.min << ", " << c.max;
  EXPECT_EQ(random.Range(1.25f, 1.25f), 1.25f);
  // Reversed float bounds are swapped, not refused.
  for (int i = 0; i < 1000; ++i) {
    float v = random.Range(3.0f, -3.0f);
    ASSERT_GE(v, -3.0f);
    ASSERT_LE(v, 3.0f);
  }
}

}  // namespace
}  // namespace engine

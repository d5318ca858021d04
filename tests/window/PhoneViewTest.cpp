#include "window/PhoneView.h"

#include <gtest/gtest.h>

using app::window::PhoneView;

namespace {

TEST(PhoneViewTest, ThePhoneFitsTheWindowWholeAndCentred) {
  struct Case {
    int w, h;
    float scale, screenX, screenY;  // the phone's top-left corner in pixels
  };
  for (const Case& c : {Case{432, 936, 0.4f, 0, 0},       // exactly the phone's aspect
                        Case{1000, 936, 0.4f, 284, 0},    // wider: bars left and right
                        Case{432, 1400, 0.4f, 0, 232},    // taller: bars above and below
                        Case{216, 468, 0.2f, 0, 0}}) {
    PhoneView view(1080, 2340, c.w, c.h);
    EXPECT_FLOAT_EQ(view.scale(), c.scale) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(view.Screen().x, c.screenX) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(view.Screen().y, c.screenY) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(view.Screen().w, 1080 * c.scale);
    // A pixel and its phone point map back and forth; y grows down in pixels and up on the phone.
    engine::Vec2 p = view.ToPixel({100, 200});
    EXPECT_FLOAT_EQ(p.x, c.screenX + 100 * c.scale);
    EXPECT_FLOAT_EQ(p.y, c.screenY + (2340 - 200) * c.scale);
    auto back = view.ToPhone(p.x, p.y);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->x, 100, 1e-3);
    EXPECT_NEAR(back->y, 200, 1e-3);
  }
}

TEST(PhoneViewTest, TheLetterboxIsNoPartOfThePhone) {
  PhoneView view(1080, 2340, 1000, 936);
  EXPECT_FALSE(view.ToPhone(100, 400)) << "left bar";
  EXPECT_FALSE(view.ToPhone(900, 400)) << "right bar";
  EXPECT_TRUE(view.ToPhone(500, 400));
  auto corner = view.ToPhone(284, 936);
  ASSERT_TRUE(corner);
  EXPECT_NEAR(corner->x, 0, 1e-3);
  EXPECT_NEAR(corner->y, 0, 1e-3) << "bottom-left pixel corner is the phone's origin";
  EXPECT_FALSE(PhoneView(1080, 2340, 0, 0).ToPhone(0, 0)) << "a window of no size holds no phone";
}

}  // namespace

#pragma once
// Level 1 of the shipped story played by taps to its success panel, as a driver script: three
// stages (answer 1 is right on the first and the third, either on the second), the rating prompt
// that opens with the third declined. Each wait leaves the timeline, the question's slide-in
// (0.4 s) and, on the success panel, the 2 s before its buttons show.
#include <string>

namespace testing_support {

inline const std::string kLevelOneToSuccessPanel = R"(wait 1
tap btnTapToStart
wait 5
tap btnAnswer1
wait 3
wait 3.5
tap btnAnswer2
wait 3.5
tap btnNoThanksRateUs
wait 3.5
tap btnAnswer1
wait 4.5
)";

}  // namespace testing_support

#include "sdk/ABTestElement.h"

#include "engine/base/FieldReader.h"

namespace Tandem {

namespace {
// Each group gets a button on the debug panel; beyond a hundred the panel is no longer usable.
constexpr int kMaxGroupCount = 100;
}  // namespace

ABTestElement ABTestElement::Read(engine::FieldReader& row) {
  ABTestElement e;
  e.Percent = static_cast<float>(row.Number("Percent", 0.0, 1.0));
  e.Name = row.Text("Name");
  if (e.Name.empty()) row.Fail("Name", "must not be empty");
  e.GroupCount = static_cast<int>(row.Int("GroupCount", 1, kMaxGroupCount));
  return e;
}

}  // namespace Tandem

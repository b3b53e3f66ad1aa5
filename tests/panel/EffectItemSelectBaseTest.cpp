#include "panel/property/EffectItemSelectBase.h"

#include "core/SelectList.h"

#include <gtest/gtest.h>

namespace {

TEST(EffectItemSelectBaseTest, CtrlWheelStepsAlongTheList)
{
    const System::SelectList list{{2, L"二"}, {5, L"五"}, {9, L"九"}};
    const struct {
        std::int32_t current;
        std::int32_t delta;
        std::optional<std::int32_t> next;
    } cases[] = {
        {2, -120, 5},
        {5, -120, 9},
        // Towards the user on the last value: nothing.
        {9, -120, std::nullopt},
        {9, 120, 5},
        {2, 120, std::nullopt},
        // A value missing from the list selects the first, either way.
        {7, -120, 2},
        {7, 120, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " " << c.delta);
        EXPECT_EQ(Component::wheelStepValue(list, c.current, c.delta), c.next);
    }
    const System::SelectList one{{3, L"三"}};
    EXPECT_EQ(Component::wheelStepValue(one, 3, -120), std::nullopt);
    EXPECT_EQ(Component::wheelStepValue(System::SelectList{}, 0, -120), std::nullopt);
}

}  // namespace

#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "effect/filter/AngleClipFilter.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/LineClipFilter.h"

#include "effect/RegistryFixture.h"

using namespace Effect;

namespace {

// Order, class, kind, media and menu entry of every filter are checked against
// the golden catalogue by the catalogue test.
class BuiltinFilterRegistrationTest : public RegistryFixture {};

TEST_F(BuiltinFilterRegistrationTest, TransitionsFindTheirMaskAndBlurFiltersByName)
{
    EffectService& service = start();
    EXPECT_NE(std::dynamic_pointer_cast<BokashiFilter>(service.createEffect(L"ぼかし")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<LineClipFilter>(service.createEffect(L"斜めクリッピング")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<AngleClipFilter>(service.createEffect(L"扇クリッピング")), nullptr);
}

}  // namespace

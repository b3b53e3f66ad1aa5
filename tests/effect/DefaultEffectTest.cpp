/*
 * Checks that looking up a default effect by name and class hands back the registry's own
 * prototype, and that a miss raises an error carrying the class asked for. The test starts the
 * registry, compares addresses with those from findEffect, then compares whole error texts built
 * by notFound with those caught by messageOf.
 */
#include "effect/EffectService.h"

#include "RegistryFixture.h"
#include "effect/filter/AngleClipFilter.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/LineClipFilter.h"

namespace {

class DefaultEffectTest : public RegistryFixture {};

// A call that throws nothing gives "no error", so an expected failure that does not happen shows
// up as a text mismatch.
std::string messageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

std::string notFound(const std::string& className)
{
    return "default effect not found\n\n[Note]\n" + className + "\n\n[Place]\nEffect::EffectService::getDefaultEffect()";
}

TEST_F(DefaultEffectTest, TheRegisteredPrototypeIsTheDefaultOfItsExactNameAndClass)
{
    Effect::EffectService& registry = start();
    // Addresses are compared, not values: a copy of the prototype would fail.
    EXPECT_EQ(&registry.getDefaultEffect<Effect::AngleClipFilter>(L"扇クリッピング"),
              registry.findEffect(L"扇クリッピング").prototype.get());
    EXPECT_EQ(&registry.getDefaultEffect<Effect::LineClipFilter>(L"斜めクリッピング"),
              registry.findEffect(L"斜めクリッピング").prototype.get());
    EXPECT_EQ(&registry.getDefaultEffect<Effect::BokashiFilter>(L"ぼかし"),
              registry.findEffect(L"ぼかし").prototype.get());
    // Another class under the name, or a name that is not registered, raise naming the class asked for.
    EXPECT_EQ(messageOf([&] { registry.getDefaultEffect<Effect::LineClipFilter>(L"扇クリッピング"); }),
              notFound("Effect::LineClipFilter"));
    EXPECT_EQ(messageOf([&] { registry.getDefaultEffect<Effect::AngleClipFilter>(L"扇クリッピング "); }),
              notFound("Effect::AngleClipFilter"));
    EXPECT_EQ(messageOf([&] { registry.getDefaultEffect<Effect::BokashiFilter>(L""); }),
              notFound("Effect::BokashiFilter"));
}

}  // namespace

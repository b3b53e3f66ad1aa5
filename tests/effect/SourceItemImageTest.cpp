#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/media/ShaderTestSupport.h"
#include "effect/item/EffectItemMaskSelect.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

// A mask figure is drawn filled and opaque white at the size the filter asks for.
TEST(SourceItemImageTest, AFigureMaskIsFilledOpaqueWhite)
{
    ShaderTest::shared();
    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemMaskSelect item(owner, L"マスクの種類");
    const Render::RenderVideoTargetObject context;

    item.fromString("四角形");
    std::unique_ptr<Media::ResourceBuffer> square = item.getImage(context, 40, 30);
    ASSERT_NE(square, nullptr);
    const ShaderTest::Image all = ShaderTest::readBack(*square);
    ASSERT_EQ(all.width, 40);
    ASSERT_EQ(all.height, 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            for (const float channel : all.at(x, y)) {
                ASSERT_NEAR(channel, 1.0f, 1e-3f) << x << ", " << y;
            }
        }
    }

    // The circle: white and opaque inside, not only along a stroke; clear in the corners.
    item.fromString("円");
    std::unique_ptr<Media::ResourceBuffer> circle = item.getImage(context, 64, 64);
    ASSERT_NE(circle, nullptr);
    const ShaderTest::Image round = ShaderTest::readBack(*circle);
    for (const auto& [x, y] : {std::pair{32, 32}, std::pair{20, 40}, std::pair{32, 5}}) {
        const ShaderTest::Pixel p = round.at(x, y);
        EXPECT_NEAR(p[0], 1.0f, 1e-3f) << x << ", " << y;
        EXPECT_NEAR(p[3], 1.0f, 1e-3f) << x << ", " << y;
    }
    EXPECT_NEAR(round.at(1, 1)[3], 0.0f, 1e-3f);
    EXPECT_NEAR(round.at(62, 62)[3], 0.0f, 1e-3f);

    // An unlisted figure gives no mask.
    item.figureIndex = 99;
    EXPECT_EQ(item.getImage(context, 16, 16), nullptr);
}

#include "effect/item/EffectItemMediaFile.h"
#include "render/ResourceCache.h"

// A named buffer of the render request is handed out as a copy, so the filter may
// change it without touching what the other effect stored.
TEST(SourceItemImageTest, NamedBuffersAreCopiesOfTheStoredTexture)
{
    ShaderTest::shared();
    const ShaderTest::Image stored = ShaderTest::fixture(5, 6, 4);
    std::shared_ptr<Media::ResourceBuffer> texture = ShaderTest::upload(stored);
    Render::ResourceCache cache(1 << 20);
    cache.insert("tex", texture, 24);
    Render::RenderVideoTargetObject context;
    context.resourceCache = &cache;

    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemMediaFile media(owner, L"画像");
    Effect::EffectItemMaskSelect mask(owner, L"マスクの種類");
    media.fromString("*tex");
    mask.fromString("*tex");
    const std::shared_ptr<Media::ResourceBuffer> fromMedia = media.getImage(context, true);
    const std::unique_ptr<Media::ResourceBuffer> fromMask = mask.getImage(context, 8, 8);
    ASSERT_NE(fromMedia, nullptr);
    ASSERT_NE(fromMask, nullptr);
    EXPECT_EQ(media.frameCount, 1);
    for (Media::ResourceBuffer* copy : {fromMedia.get(), fromMask.get()}) {
        EXPECT_NE(copy, texture.get());
        const ShaderTest::Image read = ShaderTest::readBack(*copy);
        ASSERT_EQ(read.width, 6);
        ASSERT_EQ(read.height, 4);
        EXPECT_EQ(read.pixels, stored.pixels);
    }
    // A name no effect stored gives nothing.
    media.fromString("*other");
    mask.fromString("*other");
    EXPECT_EQ(media.getImage(context, true), nullptr);
    EXPECT_EQ(mask.getImage(context, 8, 8), nullptr);
}

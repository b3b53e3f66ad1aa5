/*
 * Checks that the two shader buffer wrappers, one over a resource buffer and one over a render
 * buffer, behave alike through their common base. The same picture is put into both buffers, and a
 * table of cases runs the same checks on each wrapper. Views are judged by drawing them into a
 * frame and reading that back. The buffers are then cleared, which must show through the direct
 * views but not through copies taken earlier.
 */
#include "media/ShaderBuffer.h"

#include <gtest/gtest.h>

#include <memory>

#include "ShaderTestSupport.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/ContextScope.h"

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

// What a view shows, drawn 1:1 into a frame and read back.
Image viewed(const std::shared_ptr<Platform::Gpu::ShaderResourceView>& view, int width, int height)
{
    Media::RenderBuffer frame(10, 1, 0);
    {
        Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
        frame.createTexture2D(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
        ShaderTest::set().copyShader.draw(frame, view, nullptr);
    }
    return ShaderTest::readBack(*frame.copyToResourceBuffer(true));
}

TEST(ShaderBuffer, BothKindsPresentTheirBufferAndKeepPrivateCopies)
{
    ShaderTest::shared();
    // Width and height differ, so a wrapper that swaps them can't pass.
    const Image picture = ShaderTest::fixture(3, 5, 3);
    const float cleared[4] = {0, 0, 0, 0};

    auto resource = ShaderTest::upload(picture);
    Media::RenderBuffer frame(10, 1, 0);
    {
        Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
        frame.createTexture2D(5, 3);
        ShaderTest::set().copyShader.draw(frame, *resource);
    }
    Media::ShaderResourceBuffer overResource(*resource);
    Media::ShaderRenderBuffer overFrame(frame);
    const struct {
        const char* name;
        Media::ShaderBufferInstance* wrapper;
        const void* buffer;
    } cases[] = {
        {"resource buffer", &overResource, resource.get()},
        {"render buffer", &overFrame, &frame},
    };
    // Kept beyond the first loop, so that the views taken before the clear can be drawn again
    // after it.
    std::shared_ptr<Platform::Gpu::ShaderResourceView> copies[2];
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.wrapper->getWidth(), 5u);
        EXPECT_EQ(c.wrapper->getHeight(), 3u);
        EXPECT_EQ(c.wrapper->getBuffer(), c.buffer);
        EXPECT_EQ(c.wrapper->getShaderResourceView(), c.wrapper->getShaderResourceView()) << "made once";
        EXPECT_TRUE(c.wrapper->getUnorderedAccessView());
        copies[i] = c.wrapper->getCopyShaderResourceView();
        ShaderTest::expectNear(viewed(copies[i], 5, 3), picture, "copy");
        ShaderTest::expectNear(viewed(c.wrapper->getShaderResourceView(), 5, 3), picture, "buffer");
    }
    // Writes into the buffers after the copies leave the copies as they were.
    resource->clear(cleared);
    {
        Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
        // The wrapper isn't told about this write; its existing view must show the new contents
        // because it looks at the frame's own texture.
        Media::Direct3DService::Get().context->clearRenderTargetView(frame.createRenderTargetView(), cleared);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        ShaderTest::expectNear(viewed(c.wrapper->getShaderResourceView(), 5, 3), ShaderTest::blank(5, 3), "cleared");
        ShaderTest::expectNear(viewed(copies[i], 5, 3), picture, "the earlier copy");
        // Unlike the direct view, the copy must be taken anew on each request. A cached one would
        // still show the picture here.
        const auto fresh = c.wrapper->getCopyShaderResourceView();
        ShaderTest::expectNear(viewed(fresh, 5, 3), ShaderTest::blank(5, 3), "a new copy replaces the old");
    }
}

}  // namespace

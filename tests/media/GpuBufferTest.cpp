/*
 * Puts known texels into image, resource and render buffers and reads them back to compare their
 * values. A resource buffer is read by copying its texture into a render buffer of the same size
 * and format, which can then bring the texels into memory. Rows of an image buffer may be padded,
 * so texels are addressed through its pitch. Where a copy is not enough, a small shader pass draws
 * into the frame. The tests share one graphics service, which the fixture creates before the first
 * test and which buffers reach through a global accessor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <stdexcept>

#include "MediaTestSupport.h"
#include "core/Singleton.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/ContextScope.h"
#include "platform/gpu/shader/HlslCompiler.h"

namespace {

using Media::ImageBuffer;
using Media::RenderBuffer;
using Media::ResourceBuffer;

// Keeps one service for the whole suite, so the device is created once and not for each test.
// State left bound on its context is therefore visible to the next test.
class GpuBufferTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The settings come first and go last, so they exist for as long as the service does. The
        // members are plain pointers because creation and destruction must happen at these two
        // points, not at static initialization.
        settings = new MediaTest::Settings();
        holder = new System::Singleton<Media::Direct3DService>();
    }
    static void TearDownTestSuite()
    {
        delete holder;
        delete settings;
    }
    static MediaTest::Settings* settings;
    static System::Singleton<Media::Direct3DService>* holder;
};
MediaTest::Settings* GpuBufferTest::settings = nullptr;
System::Singleton<Media::Direct3DService>* GpuBufferTest::holder = nullptr;

// An 8-bit RGBA image buffer with a distinct value in every byte.
std::vector<std::uint8_t> pattern(std::uint32_t w, std::uint32_t h)
{
    std::vector<std::uint8_t> p(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < p.size(); ++i) {
        // Seven is odd, so the values repeat only after 256 bytes: 3, 10, 17 and so on. The 3 x 2
        // image used here needs 24 bytes, so a swapped channel or shifted row shows up in the
        // comparison.
        p[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return p;
}

std::vector<std::uint8_t> readRgba(const ResourceBuffer& source)
{
    // copyResource needs equal sizes and compatible formats, so this works for sources of format
    // 28. The result is tightly packed, width * 4 bytes a row, and can be compared directly with
    // pattern().
    RenderBuffer frame(28, 1, 0);
    frame.createTexture2D(source.width, source.height);
    Media::Direct3DService::Get().context->copyResource(frame.texture, source.texture);
    std::vector<std::uint8_t> out(std::size_t(source.width) * source.height * 4);
    frame.copyToRGBA(out.data());
    return out;
}

TEST_F(GpuBufferTest, ImageBufferPitch)
{
    ImageBuffer a(28, 1, 1, 0);
    // A pitch of 0 asks for the default one, which is the row size rounded up to 32 bytes. One
    // pixel of 4 bytes gives 32; nine pixels are 36 bytes and give 64, and two such rows make 128.
    EXPECT_EQ(a.pitch, 32u);
    a.resize(9, 2, 0);
    EXPECT_EQ(a.pitch, 64u);
    EXPECT_EQ(a.pixels.size, 128u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.pixels.data) % 32, 0u);
    // YUY2 stores two pixels in 4 bytes, so 17 pixels need 9 pairs, or 36 bytes, and round up to
    // 64. The format 10 image below has 8 bytes a pixel: 5 * 8 = 40, again 64.
    ImageBuffer yuy2(107, 17, 1, 0);
    EXPECT_EQ(yuy2.pitch, 64u);
    ImageBuffer half(10, 5, 3, 0);
    EXPECT_EQ(half.pitch, 64u);
    // A pitch that is given is kept without rounding: 12 * 3 rows = 36 bytes. Format 41 has no
    // default pitch, so the same image with a pitch of 0 raises.
    ImageBuffer explicitPitch(41, 3, 3, 12);
    EXPECT_EQ(explicitPitch.pixels.size, 36u);
    try {
        ImageBuffer bad(41, 3, 3, 0);
        FAIL();
    } catch (const std::exception& e) {
        const std::string text = e.what();
        // rfind with position 0 tests for a prefix. The message has to start with the reason and
        // also carry the format number and the name of the raising function.
        EXPECT_EQ(text.rfind("image format not supported.", 0), 0u);
        EXPECT_NE(text.find("dxgi format = 41"), std::string::npos);
        EXPECT_NE(text.find("Media::ImageBuffer::getDefaultPitchSize"), std::string::npos);
    }
}

TEST_F(GpuBufferTest, CopyFromRgbaOnlyOnceAndSizeCapped)
{
    // A zero size creates no texture, which leaves the buffer open for one later copyFromRGBA.
    // Once that has made the texture, a second call is refused instead of replacing it.
    ResourceBuffer empty(0, 0);
    EXPECT_FALSE(empty.texture);
    const auto pixels = pattern(3, 2);
    empty.copyFromRGBA(28, pixels.data(), 3, 2);
    EXPECT_EQ(readRgba(empty), pixels);
    EXPECT_THROW(empty.copyFromRGBA(28, pixels.data(), 3, 2), std::runtime_error);
    ResourceBuffer other(0, 0);
    try {
        other.copyFromRGBA(10, pixels.data(), 3, 2);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("invalid pixel format.", 0), 0u);
    }
    // Pitches of 32 bits cannot describe 2^30 pixels a row; nothing is created.
    ResourceBuffer huge(0, 0);
    try {
        // At 4 bytes a pixel, 2^30 pixels make 2^32 bytes, which wraps to 0 in 32 bits. The
        // refusal has to come before the pixels are read, as the array behind them holds just 24
        // bytes. The buffer must stay empty afterwards.
        huge.copyFromRGBA(28, pixels.data(), 0x40000000u, 1);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Media::ResourceBuffer::copyFromRGBA"), std::string::npos) << e.what();
    }
    EXPECT_EQ(huge.width, 0u);
    EXPECT_FALSE(huge.texture);
    ResourceBuffer wide(20000, 100);
    // A side above 16384 is cut down to it, while the height of 100 is left as it is. The width
    // kept by the buffer and the one in the texture's description must agree.
    EXPECT_EQ(wide.width, 16384u);
    EXPECT_EQ(wide.height, 100u);
    EXPECT_EQ(wide.texture->desc().width, 16384u);
}

TEST_F(GpuBufferTest, CreateClippedPlacesTheSourceAtTheOffset)
{
    // A 20 x 20 source of 1.0 everywhere (0x3C00 as a half float).
    const float one[4] = {1, 1, 1, 1};
    ResourceBuffer source(20, 20);
    source.clear(one);
    // The offset is where the source's corner lands in the result. At -10 the 20 wide source spans
    // -10 to 10, so 0 to 10 is covered; at 10 it spans 10 to 30 and is cut at 16; at 30 it misses
    // the result entirely.
    const struct {
        std::int32_t ox, oy;
        std::uint32_t begin, end;  // covered rows and columns of the result
    } cases[] = {{-10, -10, 0, 10}, {10, 10, 10, 16}, {30, 30, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ox << "," << c.oy);
        auto clipped = source.createClipped(16, 16, c.ox, c.oy);
        ASSERT_EQ(clipped->width, 16u);
        RenderBuffer back(10, 1, 0);
        back.createTexture2D(16, 16);
        Media::Direct3DService::Get().context->copyResource(back.texture, clipped->texture);
        const auto img = back.copyToImageBuffer();
        for (std::uint32_t y = 0; y < 16; ++y) {
            for (std::uint32_t x = 0; x < 16; ++x) {
                std::uint16_t h = 0;
                // Reads the first channel of a texel: 8 bytes a pixel along the row and the pitch
                // from row to row. Texels outside the source must be 0, so the test also proves
                // that the new texture is cleared and not left undefined.
                std::memcpy(&h, img->pixels.data + y * img->pitch + x * 8, 2);
                const bool covered = x >= c.begin && x < c.end && y >= c.begin && y < c.end;
                EXPECT_EQ(h, covered ? 0x3C00 : 0) << x << "," << y;
            }
        }
    }
}

TEST_F(GpuBufferTest, RegionCopyCloneAndClearRect)
{
    const float blue[4] = {0, 0, 1, 1};
    ResourceBuffer source(8, 8);
    const float red[4] = {1, 0, 0, 1};
    source.clear(red);
    // The four numbers are left, top, right and bottom edges, so this paints the 2 x 2 block from
    // (2, 2) up to but not including (4, 4). That is why 5, 5, 5, 9 below has no width and paints
    // nothing.
    source.clearRect(blue, 2, 2, 4, 4);
    source.clearRect(red, 5, 5, 5, 9);  // empty: nothing
    ResourceBuffer part(2, 2);
    // Here the last two numbers are a size, not edges. The region is exactly the blue block, so
    // reading red in the clone would mean a wrong origin. The first texel must have red 0 and blue
    // 1.0.
    part.copyFromRegion(source, 2, 2, 2, 2);
    auto copy = part.clone();
    RenderBuffer back(10, 1, 0);
    back.createTexture2D(2, 2);
    Media::Direct3DService::Get().context->copyResource(back.texture, copy->texture);
    const auto img = back.copyToImageBuffer();
    std::uint16_t h[4];
    std::memcpy(h, img->pixels.data, 8);
    EXPECT_EQ(h[0], 0);
    EXPECT_EQ(h[2], 0x3C00);
    ResourceBuffer untouched(2, 2);
    untouched.copyFromRegion(source, -1, 2, 2, 2);  // negative: skipped
}

TEST_F(GpuBufferTest, AuxiliaryBuffersStartAtTheirInitialValues)
{
    RenderBuffer frame;
    frame.createTexture2D(4, 4);
    frame.lights.resize(1);
    frame.shadowBuffers.resize(1);
    // The index is checked against the size of shadowBuffers, so 1 is out of range with one slot.
    // The slot itself stays null until its buffer is first asked for.
    EXPECT_THROW(frame.getShadowBuffer(1), std::out_of_range);
    EXPECT_FALSE(frame.shadowBuffers[0]);
    // Returns the first raw bytes of a buffer. The caller passes the buffer's own format, since
    // the copy needs a matching one, and a byte count no larger than the first row.
    auto readFloat4 = [](ResourceBuffer& buffer, std::uint32_t format, std::uint32_t bytes) {
        RenderBuffer back(format, 1, 0);
        back.createTexture2D(buffer.width, buffer.height);
        Media::Direct3DService::Get().context->copyResource(back.texture, buffer.texture);
        const auto img = back.copyToImageBuffer();
        std::vector<std::uint8_t> first(img->pixels.data, img->pixels.data + bytes);
        return first;
    };
    const auto normal = readFloat4(*frame.getNormalBuffer(), 10, 8);
    std::uint16_t h[4];
    std::memcpy(h, normal.data(), 8);
    EXPECT_EQ(h[2], 0);
    EXPECT_EQ(h[3], 0xBC00);  // -1
    const auto shadow = readFloat4(*frame.getShadowBuffer(0), 16, 8);
    float f[2];
    std::memcpy(f, shadow.data(), 8);
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_EQ(frame.getShadowBuffer(0)->width, static_cast<std::uint32_t>(Media::Direct3DService::Get().shadowBufferSize));
    const auto depth = readFloat4(*frame.getDepthBuffer(), 41, 4);
    std::memcpy(f, depth.data(), 4);
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_EQ(frame.getTransparentBuffer()->format, frame.format);
    frame.clearAuxiliaryBuffers();
    // Clearing does not create anything: a buffer that was not asked for is still null afterwards.
    EXPECT_FALSE(frame.normalTransparentBuffer);
}

// The frame's clear of its auxiliary buffers is made when each is next asked for: whatever was
// drawn into them before reads as the initial value then, and what a pass draws after asking
// stays for the passes after it in the same frame.
TEST_F(GpuBufferTest, AuxiliaryBuffersReadClearedOncePerFrame)
{
    RenderBuffer frame;
    frame.createTexture2D(4, 4);
    frame.lights.resize(1);
    frame.shadowBuffers.resize(1);
    const auto firstTexel = [](ResourceBuffer& buffer) {
        RenderBuffer back(buffer.format, 1, 0);
        back.createTexture2D(buffer.width, buffer.height);
        Media::Direct3DService::Get().context->copyResource(back.texture, buffer.texture);
        const auto img = back.copyToImageBuffer();
        // Copies 8 bytes whatever the format. A depth texel has 4 bytes, so the rest comes from
        // its neighbour, which is there because the frame is 4 texels wide; the checks look just
        // at the first float.
        std::vector<std::uint8_t> bytes(img->pixels.data, img->pixels.data + 8);
        return bytes;
    };
    const auto halfAt = [](const std::vector<std::uint8_t>& bytes, int i) {
        std::uint16_t h = 0;
        std::memcpy(&h, bytes.data() + 2 * i, 2);
        return h;
    };
    const auto floatAt = [](const std::vector<std::uint8_t>& bytes, int i) {
        float f = 0;
        std::memcpy(&f, bytes.data() + 4 * i, 4);
        return f;
    };
    struct Case {
        const char* name;
        std::function<ResourceBuffer*()> get;
        // Whether the first texel holds the initial value.
        std::function<bool(const std::vector<std::uint8_t>&)> initial;
    };
    // Each entry pairs a getter with a test for the initial value. The getters go through the
    // frame at every call, because asking for the buffer is what carries out a pending clear.
    const std::vector<Case> cases = {
        {"depth", [&] { return frame.getDepthBuffer(); }, [&](const auto& b) { return floatAt(b, 0) == 0.0f; }},
        {"transparent", [&] { return frame.getTransparentBuffer(); },
         [&](const auto& b) { return halfAt(b, 0) == 0 && halfAt(b, 3) == 0; }},
        {"transparent depth", [&] { return frame.getTransparentDepthBuffer(); },
         [&](const auto& b) { return floatAt(b, 0) == 0.0f; }},
        {"normal", [&] { return frame.getNormalBuffer(); },
         [&](const auto& b) { return halfAt(b, 0) == 0 && halfAt(b, 3) == 0xBC00; }},
        {"normal transparent", [&] { return frame.getNormalTransparentBuffer(); },
         [&](const auto& b) { return halfAt(b, 0) == 0 && halfAt(b, 3) == 0xBC00; }},
        {"shadow", [&] { return frame.getShadowBuffer(0); },
         [&](const auto& b) { return floatAt(b, 0) == 1.0f && floatAt(b, 1) == 1.0f; }},
    };
    // Each component that the tests above look at differs from its initial value: 0.5 is neither
    // the 0 of depth and colour nor the 1 of the shadow buffer. Drawn content therefore cannot
    // pass for a cleared buffer.
    const float drawn[4] = {0.5f, 0.25f, 0.125f, 0.75f};
    for (int round = 0; round < 3; ++round) {
        // Round 0 checks freshly created buffers, without a clear. The later rounds start with the
        // content drawn in the round before, so they prove that the requested clear really
        // happens.
        if (round > 0) {
            frame.clearAuxiliaryBuffers();
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", frame " + std::to_string(round));
            ResourceBuffer* buffer = c.get();
            EXPECT_TRUE(c.initial(firstTexel(*buffer)));
            buffer->clear(drawn);
            // Asked for again in the same frame: what was drawn stays.
            EXPECT_EQ(c.get(), buffer);
            // The getter runs again before this read. If it cleared at each call and not once per
            // frame, the drawn values would be gone and this check would fail.
            EXPECT_FALSE(c.initial(firstTexel(*c.get())));
        }
    }
    // A buffer not asked for in a frame keeps its clear pending into the next.
    frame.clearAuxiliaryBuffers();
    // The depth buffer still holds 0.5 from the last round and is not asked for between the two
    // clears. The second clear must neither cancel nor lose the pending one, so the value read is
    // 0.
    frame.clearAuxiliaryBuffers();
    EXPECT_EQ(floatAt(firstTexel(*frame.getDepthBuffer()), 0), 0.0f);
}

TEST_F(GpuBufferTest, RenderBufferEdgeCases)
{
    RenderBuffer bgra(87, 1, 0);
    bgra.createTexture2D(4, 4);
    EXPECT_THROW(bgra.createUnorderedAccessView(), std::runtime_error);  // not the frame format
    RenderBuffer frame;
    frame.createTexture2D(4, 4);
    // Holding a reference to the first texture keeps it alive, so a new texture could not reuse
    // its address and make the comparison pass by chance.
    const auto first = frame.texture;
    frame.createTexture2D(4, 4);
    EXPECT_EQ(frame.texture, first);  // same size: kept
    std::vector<std::uint8_t> out(64);
    try {
        // The frame has the default format, not 8-bit RGBA, so this copy is refused. The 64 bytes
        // would fit 4 x 4 pixels of 4 bytes, which leaves the format as the reason for the
        // exception.
        frame.copyToRGBA(out.data());
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("invalid pixel format.", 0), 0u);
    }
    const float grey[4] = {0.5f, 0.25f, 0.75f, 1.0f};
    auto& service = Media::Direct3DService::Get();
    service.context->clearRenderTargetView(frame.createRenderTargetView(), grey);
    auto copy = frame.copyToResourceBuffer(true);
    EXPECT_EQ(copy->width, 4u);
    auto image = frame.copyToImageBuffer();
    EXPECT_EQ(image->format, 10u);
    std::uint16_t h = 0;
    // Two bytes in is the green channel of the first texel. As a half float 0x3400 has exponent
    // 13, and 2^(13 - 15) is 0.25.
    std::memcpy(&h, image->pixels.data + 2, 2);
    EXPECT_EQ(h, 0x3400);  // 0.25

    RenderBuffer ms(10, 4, 0);
    ms.createTexture2D(4, 4);
    service.context->clearRenderTargetView(ms.createRenderTargetView(), grey);
    // The frame has 4 samples a pixel and the copy comes out with one, which the next copyResource
    // needs because both textures must have the same sample count. The clear gave each sample the
    // same colour, so resolving leaves exactly 0.5.
    auto resolved = ms.copyToResourceBuffer(false);
    RenderBuffer back(10, 1, 0);
    back.createTexture2D(4, 4);
    service.context->copyResource(back.texture, resolved->texture);
    // The image is a temporary that lives until the end of the full expression, so its pixels are
    // still valid while memcpy runs. Keeping the data pointer for a later statement would leave it
    // dangling.
    std::memcpy(&h, back.copyToImageBuffer()->pixels.data, 2);
    EXPECT_EQ(h, 0x3800);  // 0.5
}

TEST_F(GpuBufferTest, FrameFormatImageUploadsDirectly)
{
    auto image = ImageBuffer::makeShared(10, 3, 2, 0);
    // The rest of the image is set to 0, so the 1.0 stands out. It sits at (1, 1), one pitch down
    // and 8 bytes in; an upload that ignored the pitch would put it elsewhere.
    std::memset(image->pixels.data, 0, image->pixels.size);
    const std::uint16_t half = 0x3C00;
    std::memcpy(image->pixels.data + image->pitch + 8, &half, 2);  // (1, 1) red = 1
    auto buffer = ResourceBuffer::makeShared(*image);
    RenderBuffer back(10, 1, 0);
    back.createTexture2D(3, 2);
    Media::Direct3DService::Get().context->copyResource(back.texture, buffer->texture);
    const auto read = back.copyToImageBuffer();
    std::uint16_t h = 0;
    std::memcpy(&h, read->pixels.data + read->pitch + 8, 2);
    EXPECT_EQ(h, 0x3C00);
    auto rgba = ImageBuffer::makeShared(28, 3, 2, 0);
    EXPECT_THROW(ResourceBuffer::makeShared(*rgba), std::runtime_error);  // conversion not built yet
    // A null image gives a null buffer instead of an exception.
    EXPECT_EQ(ResourceBuffer::makeUnique(nullptr, {}), nullptr);
}

// Draws `ps` over the whole frame through the service's binding of the target.
void fullPass(RenderBuffer& target, const char* pixelShader, ResourceBuffer* source)
{
    auto& service = Media::Direct3DService::Get();
    // Compiles one shader and creates its object for the given stage. It returns a value, so
    // GoogleTest's ASSERT macros cannot be used in it; EXPECT_TRUE reports the compiler messages
    // and goes on.
    auto make = [&](const char* text, Platform::Gpu::Shader::Stage stage) {
        std::vector<std::uint8_t> blob;
        std::string messages;
        EXPECT_TRUE(Platform::Gpu::Shader::compileHlsl("pass.hlsl", text, "main", stage, blob, messages)) << messages;
        std::shared_ptr<Platform::Gpu::ShaderObject> shader;
        if (stage == Platform::Gpu::Shader::Stage::Vertex) {
            service.device->createVertexShader(blob.data(), blob.size(), shader);
        } else {
            service.device->createPixelShader(blob.data(), blob.size(), shader);
        }
        return shader;
    };
    // No vertex buffer is needed, as the corners come from the bits of the vertex number: 0 to 3
    // give (-1, -1), (1, -1), (-1, 1) and (1, 1). Drawn as a strip, these two triangles cover the
    // whole target.
    const auto vs = make("float4 main(uint id : SV_VertexID) : SV_Position"
                         "{ return float4((id & 1) ? 1.0 : -1.0, (id & 2) ? 1.0 : -1.0, 0.0, 1.0); }",
                         Platform::Gpu::Shader::Stage::Vertex);
    const auto ps = make(pixelShader, Platform::Gpu::Shader::Stage::Pixel);
    std::shared_ptr<Platform::Gpu::RasterizerState> noCull;
    Platform::Gpu::RasterizerDesc rd;
    rd.cullMode = 1;
    service.device->createRasterizerState(rd, noCull);
    Platform::Gpu::ContextScope scope(*service.device);
    // Goes through the service and not straight to the context, because this call creates the
    // target view when needed and sets the viewport to the buffer's current size.
    service.setRenderTarget(target);
    service.bindVertexShader(vs);
    service.bindPixelShader(ps);
    service.bindRasterizerState(noCull);
    service.bindBlendState(nullptr, nullptr);
    if (source) {
        source->createShaderResourceView();
        service.context->psSetShaderResource(0, source->shaderResourceView);
    }
    service.context->setPrimitiveTopology(Platform::Gpu::kTopologyTriangleStrip);
    ASSERT_EQ(service.context->draw(4, 0), 0);
    // Unbinds source and target, so neither texture stays attached to the shared context when it
    // is copied, drawn to or recreated afterwards.
    service.context->psSetShaderResource(0, nullptr);
    service.context->setRenderTarget(nullptr);
}

float halfAt(const ImageBuffer& image, std::uint32_t x, std::uint32_t y, std::uint32_t channel)
{
    std::uint16_t h = 0;
    std::memcpy(&h, image.pixels.data + y * image.pitch + x * 8 + channel * 2, 2);
    const int exponent = (h >> 10) & 0x1f;
    const float mantissa = static_cast<float>(h & 0x3ff);
    // Decodes a half float. A normal value is (1024 + mantissa) * 2^(exponent - 25): 0x4780 has
    // exponent 17 and mantissa 896, so 1920 / 256 = 7.5. Exponent 0 has no implied leading bit and
    // counts in steps of 2^-24.
    const float value = exponent == 0 ? std::ldexp(mantissa, -24) : std::ldexp(mantissa + 1024.0f, exponent - 25);
    return (h & 0x8000) ? -value : value;
}

// The view is made on first use and the viewport follows the buffer's current size.
TEST_F(GpuBufferTest, RenderTargetBindingFollowsTheBufferSize)
{
    RenderBuffer frame;
    frame.createTexture2D(4, 4);
    EXPECT_FALSE(frame.renderTargetView);
    const char* position = "float4 main(float4 p : SV_Position) : SV_Target { return float4(p.xy, 0, 1); }";
    fullPass(frame, position, nullptr);
    EXPECT_TRUE(frame.renderTargetView);
    // Drawing once at 4 x 4 first matters: a view or viewport kept from then would leave the
    // larger frame's far corner undrawn.
    frame.createTexture2D(8, 6);
    fullPass(frame, position, nullptr);
    const auto image = frame.copyToImageBuffer();
    EXPECT_EQ(image->width, 8u);
    // SV_Position gives pixel centres, so the last pixel, column 7 and row 5 of the 8 x 6 frame,
    // holds 7.5 and 5.5.
    EXPECT_FLOAT_EQ(halfAt(*image, 7, 5, 0), 7.5f);
    EXPECT_FLOAT_EQ(halfAt(*image, 7, 5, 1), 5.5f);
}

// A YUY2 image is kept as one (U, Y, V, 1) texel per pixel.
TEST_F(GpuBufferTest, Yuy2ImageUploadsAsPairsSpreadPerPixel)
{
    auto image = ImageBuffer::makeShared(107, 3, 2, 0);
    // The bytes run Y0, U, Y1, V. Three pixels still take two full pairs, so 70 is the brightness
    // of a fourth pixel that lies outside the image and must not appear in the result.
    const std::uint8_t row0[] = {10, 20, 30, 40, 50, 60, 70, 80};
    const std::uint8_t row1[] = {90, 100, 110, 120, 130, 140, 150, 160};
    std::memcpy(image->pixels.data, row0, sizeof row0);
    std::memcpy(image->pixels.data + image->pitch, row1, sizeof row1);
    ResourceBuffer buffer(0, 0);
    buffer.createFromImage(*image);
    EXPECT_EQ(buffer.format, 69u);
    RenderBuffer frame;
    frame.createTexture2D(3, 2);
    fullPass(frame, "Texture2D t : register(t0); float4 main(float4 p : SV_Position) : SV_Target"
                    "{ return t.Load(int3(p.xy, 0)); }",
             &buffer);
    const auto read = frame.copyToImageBuffer();
    // Both pixels of a pair share U and V: the first two texels are (20, 10, 40) and (20, 30, 40),
    // and the third takes its values from the second pair.
    const float expected[2][3][4] = {
        {{20, 10, 40, 255}, {20, 30, 40, 255}, {60, 50, 80, 255}},
        {{100, 90, 120, 255}, {100, 110, 120, 255}, {140, 130, 160, 255}},
    };
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 3; ++x) {
            for (std::uint32_t c = 0; c < 4; ++c) {
                // The tolerance is about half of one 8-bit step, 1 / 255 or 0.0039. It absorbs
                // rounding to half floats but not a value that is off by one.
                EXPECT_NEAR(halfAt(*read, x, y, c), expected[y][x][c] / 255.0f, 2e-3) << x << "," << y << "," << c;
            }
        }
    }
}

}  // namespace

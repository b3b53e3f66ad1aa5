/*
 * Checks the resource service from its public members: the two noise textures, the fonts taken
 * from the style settings and the stroke styles. The fixture installs the settings text, then the
 * Direct3D service, then the resource service, and googletest builds that chain anew for each
 * case. Texture contents travel through a staging copy into a vector of floats, and their first
 * eight values must equal, bit for bit, what a Python script works out on its own. Two further
 * cases put a texture holder under concurrent first use and under a null generator.
 */
#include "core/Singleton.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/NoiseTexture.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"

#include "StyleSettings.h"
#include "UiEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

namespace resource_service_test {

namespace {

// Runs during static initialisation, so the environment is registered before the tests start.
// Googletest takes ownership of the object and deletes it, so nothing here may.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new TestSupport::UiEnvironment);

namespace Gpu = Platform::Gpu;

// Returns the texture as one float per texel, row after row without gaps. The sizes below assume a
// format of four bytes per texel that holds a single float.
std::vector<float> readFloats(const std::shared_ptr<Media::ResourceBuffer>& buffer)
{
    auto& gpu = Media::Direct3DService::Get();
    const auto& texture = buffer->texture;
    Gpu::TextureDesc desc = texture->desc();
    // Direct3D refuses bind flags on a staging resource, so the ones taken over from the source
    // description are dropped.
    desc.bindFlags = 0;
    std::shared_ptr<Gpu::StagingTexture> staging;
    EXPECT_GE(gpu.device->createStagingTexture(desc, staging), 0);
    EXPECT_GE(gpu.context->copyResource(staging, texture), 0);
    Gpu::MappedSubresource mapped;
    EXPECT_GE(gpu.context->map(staging, mapped), 0);
    std::vector<float> values(static_cast<std::size_t>(desc.width) * desc.height);
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        // rowPitch counts bytes and may be larger than width * 4 because of padding, so rows are
        // copied one by one. The destination offset counts floats.
        std::memcpy(values.data() + y * desc.width, static_cast<const std::uint8_t*>(mapped.data) + y * mapped.rowPitch,
                    desc.width * 4);
    }
    gpu.context->unmap(staging);
    return values;
}

// A short reference of both generators, with every float step rounded to 32 bits.
const char* const kReference = R"(import struct
M = (1 << 64) - 1
def f32(x): return struct.unpack('f', struct.pack('f', x))[0]
class R:
    s = 0xE6664C4F32C445C6
    def step(self):
        s = self.s
        t = (s * 97555 - (s // 135829) * 135829) & M
        t = t ^ ((t << 17) & M) ^ 0x137BD137BD137BD1
        t = t ^ (t >> 19) ^ 0x37BD137BD137BD13
        t = t ^ ((t << 41) & M) ^ 0x7BD137BD137BD137
        self.s = t ^ (t >> 47) ^ 0xBD137BD137BD137B
        return self.s
r = R()
v = [(k + 0.5) / 65536 for k in range(65536)]
for i in range(65536):
    for j in range(4):
        k = r.step() & 0xFFFF
        v[i], v[k] = v[k], v[i]
print(' '.join(repr(x) for x in v[:8]))
r = R()
n = [f32(f32(r.step() % 4294967297) * 2.0 ** -32) for i in range(65536)]
def a(x, y): return n[(y % 256) * 256 + x % 256]
b = []
for y in range(256):
    for x in range(256):
        inner = f32(f32(f32(a(x - 1, y) + a(x + 1, y)) + a(x, y - 1)) + a(x, y + 1))
        t = f32(f32(4 * a(x, y)) + f32(2 * inner))
        for c in (a(x - 1, y - 1), a(x + 1, y - 1), a(x - 1, y + 1), a(x + 1, y + 1)):
            t = f32(t + c)
        b.append(t)
lo = min(b); rng = f32(max(b) - lo)
print(' '.join(repr(f32(f32(f32(x - lo) / rng) - 0.5)) for x in b[:8]))
)";

// Writes the script out, runs it and reads its two printed lines as two rows. If the pipe can't be
// opened both rows are empty, and if the script fails they stay short; the caller's size
// assertions catch both.
std::vector<std::vector<float>> pythonReference()
{
    const char* tmp = std::getenv("QV_TEST_TMP");
    const std::string script = std::string(tmp ? tmp : "/tmp") + "/noise_reference.py";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before Python opens it.
    std::ofstream(script) << kReference;
    FILE* pipe = popen(("/usr/bin/python3 " + script).c_str(), "r");
    std::vector<std::vector<float>> rows(2);
    if (!pipe) {
        return rows;
    }
    for (auto& row : rows) {
        for (int i = 0; i < 8; ++i) {
            double value = 0;
            if (std::fscanf(pipe, "%lf", &value) == 1) {
                // The printed values are already exact 32-bit floats, so narrowing the parsed
                // double changes nothing and the caller can compare with ==.
                row.push_back(static_cast<float>(value));
            }
        }
    }
    pclose(pipe);
    return rows;
}

class ResourceServiceTest : public ::testing::Test {
protected:
    // Members are built in the order written and released in reverse, so keep this order: the
    // settings must exist before the service reads its fonts from them.
    TestSupport::StyleSettings settings{
        "[Font]\r\nDefaultFamily=DejaVu Sans\r\nControl=12\r\n"
        "[Color]\r\nObjectVideo=ff0000\r\nSingle=00ff0080\r\nPair=000000,ffffff80\r\n"};
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Resource::ResourceService> holder;
    Resource::ResourceService& service = *System::Singleton<Resource::ResourceService>::getInstance();
};

TEST_F(ResourceServiceTest, NoiseTexturesMatchTheReferenceAndTheirRanges)
{
    const auto reference = pythonReference();
    ASSERT_EQ(reference[0].size(), 8u);
    ASSERT_EQ(reference[1].size(), 8u);

    const auto ramp = readFloats(service.shuffledRampTexture.get());
    ASSERT_EQ(ramp.size(), 65536u);
    EXPECT_EQ(std::vector<float>(ramp.begin(), ramp.begin() + 8), reference[0]);
    // The shuffle only swaps entries, so sorting must restore the ramp exactly. (k + 0.5) / 65536
    // equals (2k + 1) / 131072, at most 17 significant bits, which a float holds without rounding.
    auto sorted = ramp;
    std::sort(sorted.begin(), sorted.end());
    for (int k = 0; k < 65536; ++k) {
        ASSERT_EQ(sorted[k], (static_cast<float>(k) + 0.5f) / 65536.0f) << k;
    }

    const auto smooth = readFloats(service.smoothNoiseTexture.get());
    EXPECT_EQ(std::vector<float>(smooth.begin(), smooth.begin() + 8), reference[1]);
    // The reference subtracts the minimum, divides by the range and takes off one half. The
    // extremes are therefore exact: 0 / range - 0.5 is -0.5 and range / range - 0.5 is 0.5.
    EXPECT_EQ(*std::min_element(smooth.begin(), smooth.end()), -0.5f);
    EXPECT_EQ(*std::max_element(smooth.begin(), smooth.end()), 0.5f);
}

TEST_F(ResourceServiceTest, TwoThreadsAskingFirstMakeOneTexture)
{
    // Atomic because either thread may run the generator, and both would if the holder didn't
    // guard its first use.
    std::atomic<int> made{0};
    Resource::NoiseTexture texture([&] {
        ++made;
        return Resource::createNoiseTexture(Resource::makeShuffledRamp());
    });
    std::shared_ptr<Media::ResourceBuffer> first;
    std::shared_ptr<Media::ResourceBuffer> second;
    std::thread a([&] { first = texture.get(); });
    std::thread b([&] { second = texture.get(); });
    a.join();
    b.join();
    EXPECT_EQ(made.load(), 1);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(first);

    std::shared_ptr<Media::ResourceBuffer> c;
    std::shared_ptr<Media::ResourceBuffer> d;
    std::thread e([&] { c = service.smoothNoiseTexture.get(); });
    std::thread f([&] { d = service.smoothNoiseTexture.get(); });
    e.join();
    f.join();
    EXPECT_EQ(c, d);
    // A call after the race must still hand out the same buffer, not make another.
    EXPECT_EQ(service.smoothNoiseTexture.get(), c);
}

TEST_F(ResourceServiceTest, MissingGeneratorRaisesBadFunctionCall)
{
    // Building the holder with no generator must succeed, as it stands outside the expectation;
    // the exception comes from calling the empty std::function inside get().
    Resource::NoiseTexture empty(nullptr);
    EXPECT_THROW(empty.get(), std::bad_function_call);
}

TEST_F(ResourceServiceTest, DialogFontsComeFromTheControlSetting)
{
    // Family and height come from DefaultFamily and Control in the fixture's settings text, so a
    // change there has to be repeated here.
    EXPECT_EQ(service.gdiFonts.normalFont.family, L"DejaVu Sans");
    EXPECT_EQ(service.gdiFonts.normalFont.pixelHeight, 12);
    EXPECT_EQ(service.gdiFonts.normalFont.weight, 400);
    EXPECT_EQ(service.gdiFonts.boldFont.pixelHeight, 12);
    EXPECT_EQ(service.gdiFonts.boldFont.weight, 700);
    EXPECT_EQ(service.fonts[0].getName(), L"DejaVu Sans");
}

TEST_F(ResourceServiceTest, StrokeStylesAreMadeWithTheService)
{
    const auto& styles = service.strokeStyles;
    // Asserted, not expected, because the next line dereferences the pointer.
    ASSERT_TRUE(styles.dotStyle.get());
    EXPECT_EQ(styles.dotStyle.get()->getDashes(), (std::vector<float>{3.0f, 3.0f}));
    EXPECT_EQ(styles.dashStyle.get()->getDashes(), (std::vector<float>{2.0f, 2.0f}));
    EXPECT_EQ(styles.roundStyle.get()->getProperties().lineJoin, Platform::Draw::LineJoin::Round);
    EXPECT_EQ(styles.roundStyle.get()->getProperties().startCap, Platform::Draw::CapStyle::Round);
    EXPECT_EQ(styles.bevelStyle.get()->getProperties().lineJoin, Platform::Draw::LineJoin::Bevel);
    EXPECT_TRUE(styles.bevelStyle.get()->getDashes().empty());
}

}  // namespace

}  // namespace resource_service_test

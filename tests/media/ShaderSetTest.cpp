/*
 * Checks the shader set texel by texel against formulas worked out on the CPU. An image is
 * uploaded, a shader runs over it with its constants, and the target is read back and compared
 * with an image built from the reference function. Pixel formulas share a table and one runner,
 * while blending, sampling and the compute shaders have loops of their own because they bind more
 * state. The last checks cover how a compiled shader gets its draw routine and how compile errors
 * read.
 */
#include "media/resource/ShaderResource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "ShaderTestSupport.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/YUVformat.h"

namespace shader_set_test {

namespace {

using namespace ShaderTest;

TEST(ShaderSet, StartUpLoadsEveryShaderAndChoosesTheQuads)
{
    auto& s = set();
    Media::PixelShader* pixel[] = {
        &s.yuvToRgbShader, &s.rgbToYuvShader, &s.copyShader, &s.fillColorShader, &s.fillWhiteShader,
        &s.copyOffsetShader, &s.copyOffsetClampShader, &s.copyTwoShader, &s.colorByAlphaShader, &s.alphaShader,
        &s.alphaOffsetShader, &s.sampleShader, &s.premultiplyShader, &s.unpremultiplyShader, &s.opaqueShader,
        &s.clampPremultipliedShader, &s.saturateShader, &s.boxAverageXShader, &s.boxAverageYShader,
        &s.scaleSampleShader, &s.stretchXShader, &s.stretchYShader, &s.shrinkXShader, &s.shrinkYShader,
        &s.brightPassShader, &s.expShader, &s.logShader, &s.luminanceMaskShader, &s.blendShader,
        &s.blendOffsetShader};
    // Both parts are needed: the shader object alone isn't enough, since draw() throws
    // std::bad_function_call when drawRoutine is empty.
    for (Media::PixelShader* p : pixel) {
        EXPECT_TRUE(p->shader);
        EXPECT_TRUE(static_cast<bool>(p->drawRoutine));
    }
    EXPECT_TRUE(s.putPixelShader.shader && s.copyPixelShader.shader && s.copyPixelFromShader.shader);
    EXPECT_TRUE(s.positionVertexShader.inputLayout && s.textureVertexShader.inputLayout);
    EXPECT_EQ(s.sharedConstantBuffer->size(), 16u);
    EXPECT_EQ(s.positionQuad.vertexCount, 4u);
    EXPECT_EQ(s.textureQuad.stride, 28u);
}

// One formula case: shader, its constant bytes, its source and the CPU reference of each texel.
struct FormulaCase {
    std::string name;
    Media::PixelShader* shader;
    // Raw contents of the constant buffer. Empty means the shader is drawn with no constant buffer
    // at all.
    std::vector<std::uint8_t> bytes;
    // Not owned; the image must outlive the call to runFormulas.
    const Image* source;
    // Gets the source image and the target texel's position, so it decides itself which source
    // texels to read.
    std::function<Pixel(const Image&, int, int)> reference;
    int width = 4;
    int height = 4;
};

// Copies the value's memory as it stands, so T must be trivially copyable and its layout, padding
// included, must match the shader's constants.
template <class T>
std::vector<std::uint8_t> bytesOf(const T& value)
{
    std::vector<std::uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// The weights add up to 1, so white gives 1 and a grey gives its own value. Alpha is ignored.
float luma(const Pixel& p)
{
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}

// Runs each case on a texture and target of its own, so no case sees what an earlier one drew.
void runFormulas(const std::vector<FormulaCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto texture = upload(*c.source);
        // The target starts at 0.3 in every channel, so a shader that writes nothing, or mixes
        // with the old contents, shows up as a difference.
        auto target = upload(blank(c.width, c.height, {0.3f, 0.3f, 0.3f, 0.3f}));
        const auto bytes = c.bytes.empty() ? nullptr : constants(c.bytes.data(), c.bytes.size());
        c.shader->draw(*target, *texture, bytes, nullptr);
        const Image want = made(c.width, c.height, [&](int x, int y) { return c.reference(*c.source, x, y); });
        expectNear(readBack(*target), want, c.name);
    }
}

TEST(ShaderSet, PixelFormulasMatchTheirReferences)
{
    auto& s = set();
    struct AlphaOffset {
        float alpha;
        std::int32_t offset[2];
    };
    struct Offset {
        std::int32_t offset[2];
    };
    struct StepOffset {
        std::int32_t step;
        std::int32_t offset;
    };
    struct Color {
        float color[4];
    };
    struct Bright {
        float threshold, ratio, limit;
    };
    Image source = fixture(3);
    // This texel drives the zero-alpha branch of the unpremultiply reference.
    source(0, 0) = {0, 0, 0, 0};
    // Channels outside 0..1 and above alpha for the clamping shaders.
    // Channels above e (kept), in (0, e) (clamped to 0) and the transparent texel (ln 0 = -inf, clamped).
    Image logSource = made(4, 4, [](int x, int y) {
        // Red crosses e between indices 7 and 8 of x * 4 + y. Index 7 gives 2.64, which the log
        // shader clamps to 0; index 8 gives 3.01, which becomes (1.102 - 1) * 0.5, about 0.051.
        const float v = static_cast<float>(x * 4 + y) * 0.37f + 0.05f;
        return Pixel{quantised(v), quantised(v * 0.5f + 1.5f), quantised(6.0f - v), 1.0f};
    });
    logSource(0, 0) = {0, 0, 0, 0};
    const Image wide = made(4, 4, [](int x, int y) {
        // Red runs from -0.5 to 2.5 while alpha stays at 0.6, so both ends of each clamp are
        // reached. The value 0.7 at x + 4 * y = 6 tells a clamp to alpha from a clamp to 1.
        const float v = -0.5f + 0.2f * static_cast<float>(x + 4 * y);
        return Pixel{v, 1.5f - v, v * 0.5f, 0.6f};
    });
    // The offset pair shows the difference between the two copies: for target texel (3, 0) the
    // plain one asks for (5, -1), outside the image, while the clamped one reads (3, 0).
    std::vector<FormulaCase> cases = {
        {"copy", &s.copyShader, {}, &source, [](const Image& t, int x, int y) { return t.at(x, y); }},
        {"copyOffset out of range", &s.copyOffsetShader, bytesOf(Offset{{2, -1}}), &source,
         [](const Image& t, int x, int y) { return t.at(x + 2, y - 1); }},
        {"copyOffsetClamp", &s.copyOffsetClampShader, bytesOf(Offset{{2, -1}}), &source,
         [](const Image& t, int x, int y) { return t.at(std::clamp(x + 2, 0, 3), std::clamp(y - 1, 0, 3)); }},
        {"colorByAlpha", &s.colorByAlphaShader, bytesOf(Color{{0.2f, 0.4f, 0.6f, 0.8f}}), &source,
         [](const Image& t, int x, int y) { return scale(Pixel{0.2f, 0.4f, 0.6f, 0.8f}, t.at(x, y)[3]); }},
        {"alpha", &s.alphaShader, bytesOf(0.375f), &source,
         [](const Image& t, int x, int y) { return scale(t.at(x, y), 0.375f); }},
        // alpha at byte 0, offset at byte 4.
        {"alphaOffset", &s.alphaOffsetShader, bytesOf(AlphaOffset{0.5f, {1, 1}}), &source,
         [](const Image& t, int x, int y) { return scale(t.at(x + 1, y + 1), 0.5f); }},
        {"premultiply", &s.premultiplyShader, {}, &source,
         [](const Image& t, int x, int y) {
             const Pixel p = t.at(x, y);
             return Pixel{p[0] * p[3], p[1] * p[3], p[2] * p[3], p[3]};
         }},
        // A transparent texel gives zero, not 0 / 0.
        {"unpremultiply", &s.unpremultiplyShader, {}, &source,
         [](const Image& t, int x, int y) {
             const Pixel p = t.at(x, y);
             return p[3] == 0 ? Pixel{0, 0, 0, 0} : Pixel{p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
         }},
        {"opaque", &s.opaqueShader, {}, &source,
         [](const Image& t, int x, int y) {
             Pixel p = t.at(x, y);
             p[3] = 1;
             return p;
         }},
        {"clampPremultiplied", &s.clampPremultipliedShader, {}, &wide,
         [](const Image& t, int x, int y) {
             Pixel p = t.at(x, y);
             // Taken before the loop, which also runs over p[3]. With alpha 0.6, a channel of 1.1
             // becomes 0.6 and -0.5 becomes 0, while alpha itself stays as it was.
             const float a = p[3];
             for (float& c : p) {
                 c = std::min(a, std::max(c, 0.0f));
             }
             return p;
         }},
        {"saturate", &s.saturateShader, {}, &wide,
         [](const Image& t, int x, int y) {
             Pixel p = t.at(x, y);
             for (float& c : p) {
                 c = std::clamp(c, 0.0f, 1.0f);
             }
             return p;
         }},
        {"brightPass", &s.brightPassShader, bytesOf(Bright{0.2f, 3.0f, 0.4f}), &source,
         [](const Image& t, int x, int y) {
             const Pixel p = t.at(x, y);
             // Threshold 0.2, ratio 3, limit 0.4. A luma of 0.6 gives k = 1.2, so a red of 0.5
             // becomes 0.6 and is cut to 0.4; alpha receives k itself, cut at 1.
             const float k = std::max(luma(p) - 0.2f, 0.0f) * 3.0f;
             return Pixel{std::min(p[0] * k, 0.4f), std::min(p[1] * k, 0.4f), std::min(p[2] * k, 0.4f),
                          std::min(k, 1.0f)};
         }},
        {"exp", &s.expShader, bytesOf(0.7f), &wide,
         [](const Image& t, int x, int y) {
             Pixel p = t.at(x, y);
             for (int c = 0; c < 3; ++c) {
                 // The input is clamped before the exponent, so the result runs from e to
                 // exp(1.7), about 5.47. Alpha passes through unchanged.
                 p[c] = std::exp(std::clamp(p[c], 0.0f, 1.0f) * 0.7f + 1.0f);
             }
             return p;
         }},
        {"log", &s.logShader, bytesOf(0.5f), &logSource,
         [](const Image& t, int x, int y) {
             Pixel p = t.at(x, y);
             for (int c = 0; c < 3; ++c) {
                 // The test keeps zero away from std::log. The subtracted 1 undoes the 1 that the
                 // exp shader adds, so values up to e end at 0.
                 p[c] = p[c] > 0 ? std::max((std::log(p[c]) - 1.0f) * 0.5f, 0.0f) : 0.0f;
             }
             return p;
         }},
        {"boxAverageX past the right edge", &s.boxAverageXShader, bytesOf(StepOffset{3, 1}), &source,
         [](const Image& t, int x, int y) {
             Pixel sum{0, 0, 0, 0};
             // Step 3 and offset 1: target column 0 averages columns 1, 2 and 3, and column 1
             // wants 4, 5 and 6, which all clamp to the last column.
             for (int k = x * 3 + 1; k < x * 3 + 4; ++k) {
                 const Pixel p = t.at(std::clamp(k, 0, 3), y);
                 for (std::size_t c = 0; c < 4; ++c) {
                     sum[c] += p[c] / 3.0f;
                 }
             }
             return sum;
         }},
        {"boxAverageY", &s.boxAverageYShader, bytesOf(StepOffset{2, -1}), &source,
         [](const Image& t, int x, int y) {
             // Step 2 and offset -1: row 0 averages rows -1 and 0, both read as row 0 after the
             // clamp, and row 1 averages rows 1 and 2.
             return mix(t.at(x, std::clamp(y * 2 - 1, 0, 3)), t.at(x, std::clamp(y * 2, 0, 3)), 0.5f);
         }},
    };
    for (float ratio : {0.5f, 1.5f, 3.0f}) {
        struct RatioLimit {
            // Matches the order of the constants: the scale first, then the highest source index,
            // 3 for a 4-texel side.
            float ratio;
            std::int32_t limit;
        };
        const auto stretch = [ratio](const Image& t, int x, int y, bool horizontal) {
            // Maps the target texel's centre into the source. At ratio 1.5, x = 1 gives u = 1.75,
            // so texels 1 and 2 mix with weight 0.75. The cast truncates towards zero, so u =
            // -0.25 gives index 0 with weight -0.25; std::floor would give another result.
            const float u = (static_cast<float>(horizontal ? x : y) + 0.5f) * ratio - 0.5f;
            const int i = static_cast<int>(u);
            const int a = std::clamp(i, 0, 3), b = std::clamp(i + 1, 0, 3);
            return mix(horizontal ? t.at(a, y) : t.at(x, a), horizontal ? t.at(b, y) : t.at(x, b),
                       u - static_cast<float>(i));
        };
        const auto shrink = [ratio](const Image& t, int x, int y, bool horizontal) {
            // The target texel covers the source span from s0 to e, and each source texel counts
            // by the part of it inside. At ratio 1.5, x = 1 covers 1.5 to 3: half of texel 1 and
            // all of texel 2, and the sum is divided by 1.5.
            const float s0 = static_cast<float>(horizontal ? x : y) * ratio;
            const float e = s0 + ratio;
            const int i0 = static_cast<int>(s0);
            // Only the upper end needs a limit, because s0 is never negative.
            auto texel = [&](int k) { return horizontal ? t.at(std::min(k, 3), y) : t.at(x, std::min(k, 3)); };
            Pixel c = scale(texel(i0), 1.0f - (s0 - static_cast<float>(i0)));
            for (int k = i0 + 1; static_cast<float>(k) < e; ++k) {
                const Pixel p = scale(texel(k), std::min(e - static_cast<float>(k), 1.0f));
                for (std::size_t ch = 0; ch < 4; ++ch) {
                    c[ch] += p[ch];
                }
            }
            return scale(c, 1.0f / ratio);
        };
        const std::string r = std::to_string(ratio);
        // The lambdas are captured by value, and they hold ratio by value too. The cases run after
        // this loop, when its locals are gone.
        cases.push_back({"stretchX " + r, &s.stretchXShader, bytesOf(RatioLimit{ratio, 3}), &source,
                         [stretch](const Image& t, int x, int y) { return stretch(t, x, y, true); }});
        cases.push_back({"stretchY " + r, &s.stretchYShader, bytesOf(RatioLimit{ratio, 3}), &source,
                         [stretch](const Image& t, int x, int y) { return stretch(t, x, y, false); }});
        cases.push_back({"shrinkX " + r, &s.shrinkXShader, bytesOf(RatioLimit{ratio, 3}), &source,
                         [shrink](const Image& t, int x, int y) { return shrink(t, x, y, true); }});
        cases.push_back({"shrinkY " + r, &s.shrinkYShader, bytesOf(RatioLimit{ratio, 3}), &source,
                         [shrink](const Image& t, int x, int y) { return shrink(t, x, y, false); }});
    }
    runFormulas(cases);
}

TEST(ShaderSet, FillsNeedNoTexture)
{
    const float color[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    // Starts from a patterned image, so any texel the fill misses keeps a different colour.
    auto target = upload(fixture(1));
    set().fillColorShader.draw(*target, constants(color, 16), nullptr);
    expectNear(readBack(*target), blank(4, 4, {0.1f, 0.2f, 0.3f, 0.4f}), "fillColor");
    set().fillWhiteShader.draw(*target, nullptr, nullptr);
    expectNear(readBack(*target), blank(4, 4, {1, 1, 1, 1}), "fillWhite");
}

// The rows of the conversion blocks are used as stored: 80 bytes, transform then offset.
TEST(ShaderSet, YuvShadersUseTheTableBlocks)
{
    shared();  // the tables come from the settings it makes; the case may run alone
    const Image source = fixture(6);
    const auto& toRgb = Media::YUVformat::yuvToRgbTable().at(0).limited;
    const auto& toYuv = Media::YUVformat::rgbToYuvTable().at(0).limited;
    std::vector<FormulaCase> cases = {
        {"yuvToRgb", &set().yuvToRgbShader, {}, &source,
         [&toRgb](const Image& t, int x, int y) {
             const Pixel p = t.at(x, y);
             // This direction adds the offset first and multiplies afterwards. The source alpha
             // isn't used: a constant 1 takes its place, so the fourth column of the matrix acts
             // through 1 + offset[3].
             float v[4] = {p[0] + toRgb.offset[0], p[1] + toRgb.offset[1], p[2] + toRgb.offset[2],
                           1.0f + toRgb.offset[3]};
             Pixel out;
             for (int i = 0; i < 4; ++i) {
                 out[i] = 0;
                 for (int k = 0; k < 4; ++k) {
                     out[i] += v[k] * toRgb.transform[i * 4 + k];
                 }
             }
             return out;
         }},
        {"rgbToYuv", &set().rgbToYuvShader, {}, &source,
         [&toYuv](const Image& t, int x, int y) {
             const Pixel p = t.at(x, y);
             Pixel out;
             for (int i = 0; i < 4; ++i) {
                 // Here the offset is added after the multiplication, the reverse of the other
                 // shader, and the inputs are clamped to 0..1 first. The source alpha does take
                 // part, through the fourth column.
                 out[i] = toYuv.offset[i];
                 for (int k = 0; k < 4; ++k) {
                     out[i] += std::clamp(p[k], 0.0f, 1.0f) * toYuv.transform[i * 4 + k];
                 }
             }
             return out;
         }},
    };
    cases[0].bytes.resize(sizeof toRgb);
    std::memcpy(cases[0].bytes.data(), &toRgb, sizeof toRgb);
    cases[1].bytes.resize(sizeof toYuv);
    std::memcpy(cases[1].bytes.data(), &toYuv, sizeof toYuv);
    // Sixteen matrix floats and four offset floats make 20 * 4 bytes. A padded or reordered block
    // would reach the shader shifted.
    ASSERT_EQ(cases[0].bytes.size(), 80u);
    runFormulas(cases);
}

// Sampled shaders with the clamped linear sampler: at ratios below 1.05 one sample, above it the footprint's mean.
TEST(ShaderSet, ScaleSampleEitherSideOfTheThreshold)
{
    const Image source = fixture(8);
    auto texture = upload(source);
    Media::Direct3DService::Get().bindPixelSampler0(shared().samplerStates.state(1));
    for (float inverse : {1.0f, 1.04f, 1.06f, 2.0f}) {
        SCOPED_TRACE(inverse);
        const float values[2] = {inverse, inverse};
        // Rounds down, giving sides of 4, 3, 3 and 2. At 1.04 the three target texels therefore
        // span only 3.12 of the four source texels.
        const int side = static_cast<int>(4.0f / inverse);
        auto target = upload(blank(side, side));
        set().scaleSampleShader.draw(*target, *texture, constants(values, 8), nullptr);
        const Image want = made(side, side, [&](int x, int y) {
            const float u = (static_cast<float>(x) + 0.5f) * inverse / 4.0f;
            const float v = (static_cast<float>(y) + 0.5f) * inverse / 4.0f;
            if (inverse < 1.05f) {
                return bilinearClamped(source, u, v);
            }
            // Samples per axis, at most 16. For ratio 2, n is 2 and a cell is 0.25 wide; target
            // texel 0 has u = 0.25, so its samples fall at 0.125 and 0.375, the centres of source
            // texels 0 and 1.
            const int n = std::min(static_cast<int>(inverse * 0.5f + 1.5f), 16);
            const float cell = inverse / 4.0f / static_cast<float>(n);
            Pixel sum{0, 0, 0, 0};
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    const Pixel p = bilinearClamped(source, u - inverse / 8.0f + (static_cast<float>(i) + 0.5f) * cell,
                                                    v - inverse / 8.0f + (static_cast<float>(j) + 0.5f) * cell);
                    for (std::size_t c = 0; c < 4; ++c) {
                        sum[c] += p[c] / static_cast<float>(n * n);
                    }
                }
            }
            return sum;
        });
        expectNear(readBack(*target), want, "scaleSample", 4e-3f);
    }
}

// Works out one blended texel from the picture texel s and the frame texel d. Modes 20 to 23
// return early and set their own alpha. The others choose a colour, take the alpha of s and scale
// all four channels by the alpha argument. A mode without a case, such as 15 or -3, leaves s as
// the colour, just as mode 0 does.
Pixel blendReference(Pixel s, Pixel d, int mode, float alpha)
{
    if (s[3] < 0.001f) {
        return d;  // discarded: the target keeps the frame
    }
    // The weights of each of these two add up to zero, so a grey gives 0 for both and only its
    // luma is left.
    auto cb = [](const Pixel& c) { return -0.169f * c[0] - 0.331f * c[1] + 0.5f * c[2]; };
    auto cr = [](const Pixel& c) { return 0.5f * c[0] - 0.419f * c[1] - 0.081f * c[2]; };
    auto recombine = [](float y, float b, float r) {
        return Pixel{y + 1.402f * r, y - 0.344f * b - 0.714f * r, y + 1.772f * b, 0};
    };
    const Pixel big = scale(s, alpha);
    // Rescales all four channels so that the alpha becomes a. A sum with alpha 1.25 and a = 1 is
    // multiplied by 0.8. With zero alpha there is nothing to divide by, so the frame texel is
    // returned.
    auto normalised = [&](Pixel m, float a) { return m[3] == 0 ? d : scale(m, a / m[3]); };
    Pixel sum;
    for (std::size_t c = 0; c < 4; ++c) {
        sum[c] = big[c] + d[c];
    }
    switch (mode) {
    case 20: return normalised(sum, std::min(big[3] + d[3], 1.0f));
    // Lays the picture over the frame, then raises the result to the summed alpha. Two alphas of
    // 0.5 combine to 0.75, and the colour is then scaled by 1 / 0.75 to reach alpha 1.
    case 21: {
        Pixel m;
        for (std::size_t c = 0; c < 4; ++c) {
            m[c] = big[c] + d[c] * (1 - big[3]);
        }
        return normalised(m, std::min(big[3] + d[3], 1.0f));
    }
    // Adds like mode 20, but the result keeps the larger of the two alphas instead of their sum.
    case 22: return normalised(sum, std::max(d[3], big[3]));
    // Takes the picture's alpha away from the frame and fades the frame's colour in step. A frame
    // alpha of 0.8 less 0.3 leaves 0.5, so every channel is multiplied by 0.625.
    case 23: return d[3] > 0 ? scale(d, std::max(d[3] - big[3], 0.0f) / d[3]) : d;
    default: break;
    }
    // The frame colour weighted by the picture's alpha, which puts it on the same scale as the
    // premultiplied s in the formulas below.
    const Pixel under{d[0] * s[3], d[1] * s[3], d[2] * s[3], 0};
    Pixel rgb = s;
    for (std::size_t c = 0; c < 3; ++c) {
        const float sv = s[c], dv = d[c], u = under[c], sa = s[3];
        switch (mode) {
        case 1: rgb[c] = u + sv; break;
        case 2: rgb[c] = u - sv; break;
        case 3: rgb[c] = dv * sv; break;
        case 4: rgb[c] = dv * (sa - sv) + sv; break;
        // Both halves give sv at dv = 0.5, so there is no jump where they meet: 2 * (0.5 * (sa -
        // sv) + sv) - sa is sv.
        case 5: rgb[c] = dv < 0.5f ? 2 * dv * sv : 2 * (dv * (sa - sv) + sv) - sa; break;
        case 6: rgb[c] = std::max(sv, u); break;
        case 7: rgb[c] = std::min(sv, u); break;
        // The result is held between 0 and the picture's alpha, not 1. With u = 0.6, sv = 0.5 and
        // sa = 0.8 it is 0.3; mode 11 counts sv twice and gives 0.8.
        case 10: rgb[c] = std::min(sa, std::max(0.0f, u + sv - sa)); break;
        case 11: rgb[c] = std::min(sa, std::max(0.0f, u + 2 * sv - sa)); break;
        case 12: rgb[c] = std::abs(u - sv); break;
        default: break;
        }
    }
    // These two mix all three channels at once, so they can't be done in the loop above. Mode 8
    // takes brightness from the picture and colour from the frame, mode 9 the other way round.
    if (mode == 8) {
        rgb = recombine(luma(s), cb(under), cr(under));
    } else if (mode == 9) {
        rgb = recombine(luma(under), cb(s), cr(s));
    }
    // recombine returns alpha 0, so the picture's alpha has to be put back before the scaling.
    rgb[3] = s[3];
    return scale(rgb, alpha);
}

TEST(ShaderSet, BlendModesMatchTheirReferences)
{
    struct BlendConstants {
        std::int32_t blend;
        float alpha;
        std::int32_t offset[2];
    };
    // One column wider than the frame, so an offset of 1 reads columns 1 to 4 and stays inside the
    // picture.
    Image source = fixture(5, 5, 4);
    source(1, 1)[3] = quantised(0.0005f);  // discarded
    Image frame = fixture(9);
    frame(0, 0) = {0, 0, 0, 0};  // mode 23 over a transparent frame texel
    frame(3, 0) = {0, 0, 0, 0};
    source(3, 0) = {0, 0, 0, quantised(0.002f)};  // modes 20-22 over nothing: 0 / 0 without the mend
    auto texture = upload(source);
    auto frameCopy = upload(frame);
    auto& context = *Media::Direct3DService::Get().context;
    for (bool offset : {false, true}) {
        for (int mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, -3, 20, 21, 22, 23}) {
            for (float alpha : {1.0f, 0.6f, 0.0f}) {
                SCOPED_TRACE(::testing::Message() << "mode " << mode << " alpha " << alpha << " offset " << offset);
                // The target starts as the frame because discarded texels must keep it. The shader
                // reads the frame from the separate frameCopy, since Direct3D doesn't let a
                // texture be read while it is the render target.
                auto target = upload(frame);
                const BlendConstants values{mode, alpha, {offset ? 1 : 0, 0}};
                const auto bytes = constantsOf(values);
                // Bound by hand, as the draw call below isn't handed these values.
                context.psSetConstantBuffer(0, bytes);
                (offset ? set().blendOffsetShader : set().blendShader).draw(*target, *texture, *frameCopy, nullptr);
                const Image want = made(4, 4, [&](int x, int y) {
                    // The offset moves only the picture; the frame is read at the target's own
                    // position.
                    return blendReference(source.at(x + (offset ? 1 : 0), y), frame.at(x, y), mode, alpha);
                });
                expectNear(readBack(*target), want, "blend");
            }
        }
    }
}

TEST(ShaderSet, SinglePixelComputeShaders)
{
    struct Put {
        float color[4];
        std::int32_t pos[2];
        std::int32_t blend;
        // Fills the block to 32 bytes, as constant buffer sizes must be multiples of 16.
        std::int32_t pad;
    };
    struct Copy {
        std::int32_t dstPos[2];
        std::int32_t srcPos[2];
        std::int32_t blend;
    };
    const Image frame = fixture(4);
    const Image other = fixture(12);
    auto compose = [](const Pixel& d, const Pixel& c, int blend) {
        // Combined alpha for modes 1 to 3: 0.6 under 0.5 gives 0.6 * 0.5 + 0.5 = 0.8. Mode 0
        // reaches the same value through its own loop, and a mode without a case simply replaces
        // the texel.
        const float a = d[3] * (1 - c[3]) + c[3];
        switch (blend) {
        case 0: {
            Pixel o;
            for (std::size_t k = 0; k < 4; ++k) o[k] = d[k] * (1 - c[3]) + c[k];
            return o;
        }
        case 1: return Pixel{d[0] + c[0], d[1] + c[1], d[2] + c[2], a};
        case 2: return Pixel{d[0] - c[0], d[1] - c[1], d[2] - c[2], a};
        case 3: {
            Pixel o;
            for (std::size_t k = 0; k < 3; ++k) o[k] = d[k] * (1 - c[3]) + d[k] * c[k];
            o[3] = a;
            return o;
        }
        default: return c;
        }
    };
    shared();  // the case may run alone
    auto& d3d = Media::Direct3DService::Get();
    // With the all-zero colour, modes 0 to 3 must leave the texel as it was, while -1 and 7 must
    // overwrite it with zeros.
    for (const Pixel& color : {Pixel{0.2f, 0.1f, 0.05f, 0.5f}, Pixel{0, 0, 0, 0}}) {
        for (int blend : {-1, 0, 1, 2, 3, 7}) {
            SCOPED_TRACE(::testing::Message() << "blend " << blend << " alpha " << color[3]);
            auto target = upload(frame);
            auto source = upload(other);
            const auto put = constantsOf(Put{{color[0], color[1], color[2], color[3]}, {1, 2}, blend, 0});
            d3d.context->csSetConstantBuffer(0, put);
            d3d.setComputeUnorderedAccessView(0, *target);
            set().putPixelShader.dispatch(1, 1, 1);
            Image want = frame;
            want(1, 2) = compose(frame.at(1, 2), color, blend);
            expectNear(readBack(*target), want, "putPixel");

            const auto copy = constantsOf(Copy{{3, 0}, {0, 3}, blend});
            d3d.context->csSetConstantBuffer(0, copy);
            set().copyPixelShader.dispatch(1, 1, 1);
            // want carries on from the previous dispatch because the target does too, so the three
            // steps can't be reordered. Source and destination both lie in the target here.
            want(3, 0) = compose(want.at(3, 0), want.at(0, 3), blend);
            expectNear(readBack(*target), want, "copyPixel");

            d3d.setComputeUnorderedAccessView(1, *source);
            set().copyPixelFromShader.dispatch(1, 1, 1);
            // The constants from the previous dispatch are still bound; only the source changes,
            // to the texture in slot 1. The destination already holds the copy made just before.
            want(3, 0) = compose(want.at(3, 0), other.at(0, 3), blend);
            expectNear(readBack(*target), want, "copyPixelFrom");
            // The context keeps what is bound to it, so both slots are emptied before the textures
            // go out of scope.
            d3d.context->csSetUnorderedAccessView(0, nullptr);
            d3d.context->csSetUnorderedAccessView(1, nullptr);
        }
    }
}

TEST(ShaderSet, DrawChoosesItsQuadFromTheInputs)
{
    const struct {
        const char* text;
        // Whether compile() finds a quad for the inputs: SV_Position alone, or with a float
        // TEXCOORD. The second row differs from the first only in letter case, so the name match
        // is case-sensitive, although HLSL semantics aren't.
        bool routine;
    } cases[] = {
        {"float4 main(float4 p : SV_Position) : SV_Target { return p; }", true},
        {"float4 main(float4 p : SV_POSITION) : SV_Target { return p; }", false},
        {"float4 main(float4 p : SV_Position, float2 uv : TEXCOORD) : SV_Target { return p + uv.x; }", true},
        {"float4 main(float4 p : SV_Position, float2 uv : TEXCOORD, float4 c : COLOR) : SV_Target { return p + c; }",
         false},
        {"float4 main(float4 p : SV_Position, int2 i : TEXCOORD) : SV_Target { return p + float(i.x); }", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        shared();
        Media::PixelShader shader;
        shader.compile("case.hlsl", c.text, "main");
        EXPECT_EQ(static_cast<bool>(shader.drawRoutine), c.routine);
        if (!c.routine) {
            auto target = upload(blank(4, 4));
            // Compiling has succeeded at this point; an unmatched input list is reported only when
            // the empty routine is called.
            EXPECT_THROW(shader.draw(*target, nullptr, nullptr), std::bad_function_call);
        }
    }
}

TEST(ShaderSet, CompileErrorsNameTheToolchainCall)
{
    shared();
    Media::PixelShader shader;
    try {
        shader.compile("broken.hlsl", "float4 main(float4 p : SV_Position) : SV_Target { return q; }", "main");
        // Reached only if compile() accepts the undeclared q.
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the failing call.
        EXPECT_EQ(text.rfind("Gpu::Shader::compileHlsl() failed", 0), 0u) << text;
        EXPECT_NE(text.find("[Note]"), std::string::npos);
        EXPECT_NE(text.find("Media::ShaderCompile::compileFromMemory()"), std::string::npos);
    }
}

}  // namespace

namespace {

// Without the plain-copy flag the frame is drawn with opaqueShader, converting its format.
TEST(ShaderSet, RenderBufferCopiesOpaque)
{
    const Image source = fixture(14);
    auto texture = upload(source);
    Media::RenderBuffer frame(28, 1, 0);
    frame.createTexture2D(4, 4);
    set().copyShader.draw(frame, *texture);
    const auto copy = frame.copyToResourceBuffer(false);
    EXPECT_EQ(copy->format, 10u);
    const Image want = made(4, 4, [&](int x, int y) {
        Pixel p = source.at(x, y);
        for (float& c : p) {
            // Rounds to steps of 1/255, as the frame holds fewer levels than the source: 0.25
            // becomes 64 / 255, about 0.251. The tolerance below is smaller than one such step.
            c = std::round(c * 255.0f) / 255.0f;
        }
        p[3] = 1;
        return p;
    });
    expectNear(readBack(*copy), want, "opaque copy", 3e-3f);
}

}  // namespace

namespace {

// The textured-quad shaders with the clamped linear sampler: texture coordinates run 0 to 1 over the target.
TEST(ShaderSet, SampledShadersReadAtTheQuadCoordinates)
{
    const Image source = fixture(15);
    auto texture = upload(source);
    Media::Direct3DService::Get().bindPixelSampler0(shared().samplerStates.state(1));
    auto target = upload(blank(4, 4));
    set().sampleShader.draw(*target, *texture, nullptr);
    // Source and target have the same size, so each sample falls on a texel centre and the linear
    // filter returns that texel unmixed.
    expectNear(readBack(*target), source, "sample");

    struct Mask {
        float limitMin;
        float limitMax;
        float scale[2];
    };
    for (const Mask& m : {Mask{0.2f, 0.8f, {1.0f, 1.0f}}, Mask{0.1f, 0.5f, {0.5f, 0.75f}}}) {
        SCOPED_TRACE(m.scale[0]);
        // Starts from a pattern, so the shader must really write the zeros expected in the colour
        // channels.
        auto masked = upload(fixture(2));
        set().luminanceMaskShader.draw(*masked, *texture, constantsOf(m), nullptr);
        const Image want = made(4, 4, [&](int x, int y) {
            // The scale works about the centre of the texture: at 0.5, column 0 moves from 0.125
            // to 0.3125.
            const float u = ((static_cast<float>(x) + 0.5f) / 4.0f - 0.5f) * m.scale[0] + 0.5f;
            const float v = ((static_cast<float>(y) + 0.5f) / 4.0f - 0.5f) * m.scale[1] + 0.5f;
            // Dark texels give a high value. With limits 0.2 and 0.8, a luma of 0.35 gives (0.65 -
            // 0.2) / 0.6 = 0.75, and the smooth curve below turns that into about 0.844 of alpha.
            const float t = std::clamp(((1.0f - luma(bilinearClamped(source, u, v))) - m.limitMin)
                                           / (m.limitMax - m.limitMin),
                                       0.0f, 1.0f);
            return Pixel{0, 0, 0, t * t * (3 - 2 * t)};
        });
        expectNear(readBack(*masked), want, "luminanceMask");
    }
}

}  // namespace

}  // namespace shader_set_test

/*
 * Checks that the GLSL generated for built-in shaders declares each read-write image with exactly
 * the format of the view bound to its slot. For each table row it creates the shader from its
 * embedded blob, binds small textures of the listed formats, asks for the bound formats and
 * generates the source from them. The layout list of each image is then parsed out of that text
 * and compared with the expected qualifier. Finally a program is built from the same shader and
 * views in a current context, so the driver has its say as well.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GpuTestSupport.h"
#include "platform/gpu/ContextScope.h"
#include "platform/gpu/ShaderProgram.h"
#include "platform/gpu/shader/GlslEmitter.h"
#include "shaders/BuiltinShader.h"

namespace {

using namespace Platform::Gpu;
using GpuTest::gpu;

// The items of the layout list of the declaration of the read-write texture of `slot`.
std::vector<std::string> layoutItems(const std::string& source, std::uint32_t slot)
{
    // The leading space and the closing semicolon make the search match a whole declared name, not
    // a longer name that contains it.
    const std::string name = " " + Shader::imageUniformName(slot) + ";";
    const auto at = source.find(name);
    if (at == std::string::npos) {
        return {};
    }
    // Searching from the start of the declaration's own line keeps the layout of an earlier
    // declaration from being picked up. Without a preceding newline the text is searched from its
    // beginning.
    const auto lineStart = source.rfind('\n', at);
    const auto open = source.find("layout(", lineStart == std::string::npos ? 0 : lineStart);
    const auto close = source.find(')', open);
    // A list that closes after the name belongs to a later declaration, so this one has no layout
    // and yields no items.
    if (open == std::string::npos || close > at) {
        return {};
    }
    std::vector<std::string> items;
    std::string item;
    // 7 is the length of "layout(". The added comma flushes the last item, and spaces are dropped:
    // "binding = 0, rgba16f" gives "binding=0" and "rgba16f".
    for (const char c : source.substr(open + 7, close - open - 7) + ",") {
        if (c == ',') {
            items.push_back(item);
            item.clear();
        } else if (c != ' ') {
            item.push_back(c);
        }
    }
    return items;
}

// Every built-in shader with read-write textures, bound as the program binds them:
// the frame format (rgba16f, or 16-bit integers), r32f depth, rg32f shadow depth.
// Each image declaration handed to the driver carries one format, the view's.
TEST(ShaderImageFormat, EachImageCarriesTheBoundViewsFormatOnly)
{
    struct Row {
        const char* name;
        bool compute;
        // Maps each slot to the format of the view bound there.
        std::map<std::uint32_t, std::uint32_t> views;
    };
    constexpr std::uint32_t kFrame = kFormatRgba16Float;
    const bool compute = true;
    const bool pixel = false;
    // copyPixelShader is listed with two formats, which shows that the qualifier follows the bound
    // view and isn't fixed in the shader's blob.
    const std::vector<Row> rows = {
        {"putPixelShader", compute, {{0, kFrame}}},
        {"copyPixelShader", compute, {{0, kFrame}}},
        {"copyPixelShader", compute, {{0, kFormatRgba16Unorm}}},
        {"copyPixelFromShader", compute, {{0, kFrame}, {1, kFrame}}},
        {"boxGrowXSegment", compute, {{0, kFrame}}},
        {"boxGrowYSegment", compute, {{0, kFrame}}},
        {"boxClearXSegment", compute, {{0, kFrame}}},
        {"boxClearYSegment", compute, {{0, kFrame}}},
        {"boxEdgeXSegment", compute, {{0, kFrame}}},
        {"boxEdgeYSegment", compute, {{0, kFrame}}},
        {"alphaGrowYTent", compute, {{0, kFormatR32Float}}},
        {"alphaGrowXTent", compute, {{0, kFormatR32Float}}},
        {"edgeColorShader", compute, {{0, kFrame}}},
        {"edgeLuminanceShader", compute, {{0, kFrame}}},
        {"edgeAlphaShader", compute, {{0, kFrame}}},
        {"boxGrowXTent", compute, {{0, kFrame}}},
        {"boxGrowYTent", compute, {{0, kFrame}}},
        {"boxClearXTent", compute, {{0, kFrame}}},
        {"boxClearYTent", compute, {{0, kFrame}}},
        {"boxEdgeXTent", compute, {{0, kFrame}}},
        {"boxEdgeYTent", compute, {{0, kFrame}}},
        {"boxReducedX", compute, {{0, kFrame}}},
        {"boxReducedY", compute, {{0, kFrame}}},
        {"colorDepthPixelShader", pixel, {{1, kFormatR32Float}, {2, kFrame}, {3, kFormatR32Float}}},
        {"uvDepthPixelShader", pixel, {{1, kFormatR32Float}, {2, kFrame}, {3, kFormatR32Float}}},
        {"colorNormalPixelShader", pixel,
         {{1, kFormatR32Float}, {2, kFrame}, {3, kFormatR32Float}, {4, kFormatRgba16Float}, {5, kFormatRgba16Float}}},
        {"uvNormalPixelShader", pixel,
         {{1, kFormatR32Float}, {2, kFrame}, {3, kFormatR32Float}, {4, kFormatRgba16Float}, {5, kFormatRgba16Float}}},
        {"colorShadowPixelShader", pixel, {{0, kFormatRg32Float}}},
        {"uvShadowPixelShader", pixel, {{0, kFormatRg32Float}}},
        {"transparentResolveShader", pixel, {{1, kFormatR32Float}, {2, kFrame}, {3, kFormatR32Float}}},
        {"guidePixelShader", pixel, {{1, kFormatR32Float}, {2, kFrame}, {3, kFormatR32Float}}},
    };
    // The lookup below uses at(), which throws for an unknown key, so a new format in the rows
    // needs its qualifier here too.
    const std::map<std::uint32_t, std::string> qualifiers = {{kFormatRgba16Float, "rgba16f"},
                                                               {kFormatRgba16Unorm, "rgba16"},
                                                               {kFormatR32Float, "r32f"},
                                                               {kFormatRg32Float, "rg32f"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto* builtin = Shaders::findBuiltinShader(row.name);
        ASSERT_NE(builtin, nullptr);
        std::shared_ptr<ShaderObject> shader;
        const auto& device = *gpu().device;
        ASSERT_EQ(row.compute ? device.createComputeShader(builtin->blob, builtin->size, shader)
                              : device.createPixelShader(builtin->blob, builtin->size, shader),
                  0);
        UnorderedSlots views;
        for (const auto& [slot, format] : row.views) {
            // Nothing is drawn, so the 4 by 4 size doesn't matter; the textures only supply views
            // of the right format.
            ASSERT_EQ(gpu().device->createUnorderedAccessView(
                          GpuTest::texture(format, 4, 4, kBindShaderResource | kBindUnorderedAccess), views[slot]),
                      0);
        }
        const auto formats = boundImageFormats(*shader, &views);
        // One format is expected for each listed view; a mismatch ends the test before the text is
        // searched.
        ASSERT_EQ(formats.size(), row.views.size());
        const std::string source = programSource(*shader, formats);
        for (const auto& [slot, format] : row.views) {
            SCOPED_TRACE(slot);
            std::vector<std::string> kinds;
            for (const auto& item : layoutItems(source, slot)) {
                // Everything else in the list is "name = value" (the binding).
                if (item.find('=') == std::string::npos) {
                    kinds.push_back(item);
                }
            }
            // Comparing the whole list catches a missing qualifier as well as a second one. A
            // declaration that wasn't found gives an empty list and fails here too.
            EXPECT_EQ(kinds, std::vector<std::string>{qualifiers.at(format)}) << source;
        }
        // The driver takes the text.
        ContextScope scope(*gpu().device);
        EXPECT_NE(shaderProgram(*shader, &views), nullptr);
    }
}

}  // namespace

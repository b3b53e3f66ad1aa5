/*
 * Checks what obj.draw and obj.drawpoly hand to the output stage: placement, alpha, vertex list
 * and whether an image came along. The fixture gives the object an effect list with an input, a
 * recording output and the script filter; the recorder appends a copy of the context's state to a
 * global list, which the tests inspect after the run. That list has to be emptied wherever a count
 * starts afresh. One test puts the real video output in the recorder's place and reads back the
 * pixels drawn into the script's own target.
 */
#include "script/ScriptDrawFunctions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "ScriptFunctionRun.h"
#include "effect/object/VideoOutput.h"
#include "media/RenderBuffer.h"
#include "media/ShaderTestSupport.h"
#include "media/VertexListQuad.h"
#include "media/VertexListTriangle.h"
#include "render/ResourceCache.h"

namespace script_draw_functions_test {

namespace {

using ShaderTest::Pixel;

// What the output stage was handed, per draw.
struct Drawn {
    // Copied by value, so later draws in the same script do not change what was recorded.
    Render::RenderVideoTargetObjectView view;
    // Shared ownership keeps the vertices alive after the run, when the tests look at them.
    std::shared_ptr<Media::VertexList> list;
    bool image = false;
};
// Global because the recording effect has no link to the fixture; SetUp() empties it for each
// test.
std::vector<Drawn> drawn;

class PlainInput : public Effect::EffectBase {
public:
    PlainInput() : EffectBase(L"入力", Effect::EffectKind::Input, Effect::EffectMedia::Video, L"テスト") {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PlainInput>(); }
};

class RecordingOutput : public Effect::EffectBase {
public:
    RecordingOutput() : EffectBase(L"記録描画", Effect::EffectKind::Output, Effect::EffectMedia::Video, L"テスト") {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<RecordingOutput>(); }
    // Returns the context's view untouched, so the recorded placement holds nothing added by the
    // output.
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override
    {
        return context.view;
    }
    void outputVideo(Render::RenderVideoTargetObject& context, Media::RenderBuffer&,
                     std::unique_ptr<Media::ResourceBuffer>&& image) override
    {
        // The image is noted as present or absent and is not taken over, although it arrives as an
        // rvalue reference.
        drawn.push_back({context.view, context.vertexList, static_cast<bool>(image)});
    }
};

class ScriptDrawFunctionsTest : public ScriptFunctionRun {
protected:
    void SetUp() override
    {
        ShaderTest::shared();
        drawn.clear();
        frameBuffer = std::make_unique<Media::RenderBuffer>(10, 1, 0);
        context.view.target = frameBuffer.get();
        context.resourceCache = &cache;
        // The output sits at index 1, which is the slot the draw target test overwrites.
        object->effects.list = {std::make_shared<PlainInput>(), std::make_shared<RecordingOutput>(), filter};
        context.chain = std::make_shared<Render::RenderVideoTargetObject::Chain>(1, object);
    }

    Render::ResourceCache cache{1 << 24};
    std::unique_ptr<Media::RenderBuffer> frameBuffer;
};

TEST_F(ScriptDrawFunctionsTest, DrawIntoTheFrameChangesOnlyItsCopy)
{
    image = ShaderTest::upload(ShaderTest::blank(4, 2, {1, 0, 0, 1}));
    context.view.scale[1] = 1.5f;
    context.view.position[0] = 10.0f;
    // The second call moves by 5, zooms by 2, halves alpha and turns 90 degrees about z. Against
    // the object's placement that gives x = 10 + 5 = 15 and a y scale of 1.5 × 2 = 3, while the
    // other two scales go from 1 to 2.
    const Outcome outcome = run("obj.draw() obj.draw(5, 0, 0, 2, 0.5, 0, 0, 90)");
    ASSERT_EQ(outcome.error, "");
    EXPECT_TRUE(outcome.drawn);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FLOAT_EQ(drawn[0].view.scale[1], 1.5f);
    EXPECT_FLOAT_EQ(drawn[1].view.scale[0], 2.0f);
    EXPECT_FLOAT_EQ(drawn[1].view.scale[1], 3.0f);
    EXPECT_FLOAT_EQ(drawn[1].view.scale[2], 2.0f);
    EXPECT_FLOAT_EQ(drawn[1].view.position[0], 15.0f);
    EXPECT_FLOAT_EQ(drawn[1].view.rotation[2], 90.0f);
    EXPECT_FLOAT_EQ(drawn[1].view.alpha, 0.5f);
    EXPECT_TRUE(drawn[1].image);
    EXPECT_FLOAT_EQ(context.view.scale[1], 1.5f) << "the object's own placement is left alone";

    // Without an image obj.draw() hands nothing to the output, and the run does not count as
    // having drawn.
    image.reset();
    drawn.clear();
    EXPECT_FALSE(run("obj.draw()").drawn);
    EXPECT_TRUE(drawn.empty());
}

// The object's own scale must not count here: at 5 the 2 × 2 image would cover 10 × 10 pixels and
// fill the whole 8 × 8 target, whereas the call's 2 alone gives 4 × 4.
TEST_F(ScriptDrawFunctionsTest, DrawIntoTheDrawTargetUsesTheValuesAsThePlacement)
{
    object->effects.list[1] = std::make_shared<Effect::VideoOutput>();
    image = ShaderTest::upload(ShaderTest::blank(2, 2, {1, 0, 0, 1}));
    context.view.scale[0] = 5.0f;
    const Outcome outcome = run("obj.setoption('drawtarget', 'tmp', 8, 8) obj.draw(0, 0, 0, 2)");
    ASSERT_EQ(outcome.error, "");
    // Drawing into a script's own target does not mark the object as drawn into the frame.
    EXPECT_FALSE(outcome.drawn);
    const ShaderTest::Image got = ShaderTest::readBack(*cache.find("tempbuffer"));
    // Scale 2 covers the middle 4 x 4 pixels: full inside, sampled edges on its ring, nothing outside.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(::testing::Message() << x << ", " << y);
            const float alpha = got.at(x, y)[3];
            // The 4 × 4 square is centred, so it spans pixels 2 to 5 on both axes, and pixels 3
            // and 4 are its inside.
            if (x < 2 || x >= 6 || y < 2 || y >= 6) {
                EXPECT_EQ(alpha, 0.0f);
            } else if (x >= 3 && x < 5 && y >= 3 && y < 5) {
                EXPECT_NEAR(alpha, 1.0f, 2e-3f);
                EXPECT_NEAR(got.at(x, y)[0], 1.0f, 2e-3f);
            } else {
                EXPECT_GT(alpha, 0.2f);
            }
        }
    }
}

// The length of an entry picks the layout: 5 is position and uv, 7 position and colour, and 8 and
// 10 are the same two with a normal. Four times these lengths, 20, 28, 32 or 40, holds a whole
// quad in one entry. With per-vertex entries the extra arguments are vertices per shape, 4 by
// default, then alpha; with whole quads alpha comes directly.
TEST_F(ScriptDrawFunctionsTest, PolygonTablesBuildTheirListClass)
{
    const struct {
        const char* entries;  // Lua expression of the table
        // Further arguments with their leading comma, or nothing.
        const char* extra;
        const std::type_info& type;
        std::size_t vertices;
        float alpha;
    } cases[] = {
        {"rep({1, 2, 3, 0.5, 0.25}, 4)", "", typeid(Media::VertexListQuadPosUv), 4, 1.0f},
        {"rep({1, 2, 3, 0.5, 0.25}, 6)", ", 3, 0.5", typeid(Media::VertexListTrianglePosUv), 6, 0.5f},
        {"rep({1, 2, 3, 1, 0, 0, 1}, 4)", "", typeid(Media::VertexListQuadPosColor), 4, 1.0f},
        {"rep({1, 2, 3, 1, 0, 0, 1}, 3)", ", 3", typeid(Media::VertexListTrianglePosColor), 3, 1.0f},
        {"rep({1, 2, 3, 0.5, 0.25, 0, 0, 1}, 8)", "", typeid(Media::VertexListQuadPosUvNorm), 8, 1.0f},
        {"rep({1, 2, 3, 0.5, 0.25, 0, 0, 1}, 3)", ", 3", typeid(Media::VertexListTrianglePosUvNorm), 3, 1.0f},
        {"rep({1, 2, 3, 1, 0, 0, 1, 0, 0, 1}, 4)", "", typeid(Media::VertexListQuadPosColorNorm), 4, 1.0f},
        {"rep({1, 2, 3, 1, 0, 0, 1, 0, 0, 1}, 6)", ", 3", typeid(Media::VertexListTrianglePosColorNorm), 6, 1.0f},
        {"rep(seq(20), 2)", ", 0.25", typeid(Media::VertexListQuadPosUv), 8, 0.25f},
        {"rep(seq(28), 1)", "", typeid(Media::VertexListQuadPosColor), 4, 1.0f},
        {"rep(seq(32), 1)", "", typeid(Media::VertexListQuadPosUvNorm), 4, 1.0f},
        {"rep(seq(40), 1)", "", typeid(Media::VertexListQuadPosColorNorm), 4, 1.0f},
    };
    // rep() puts the same table into the list n times, so 8 entries describe two quads with equal
    // corners; seq() counts from 1 to n.
    const std::string helpers = "local function rep(e, n) local t = {} for i = 1, n do t[i] = e end return t end "
                                "local function seq(n) local t = {} for i = 1, n do t[i] = i end return t end ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        drawn.clear();
        image = ShaderTest::upload(ShaderTest::blank(4, 2, {1, 0, 0, 1}));
        const Outcome outcome = run(helpers + "obj.drawpoly(" + c.entries + c.extra + ")");
        ASSERT_EQ(outcome.error, "");
        ASSERT_EQ(drawn.size(), 1u);
        ASSERT_TRUE(drawn[0].list);
        // typeid on the dereferenced pointer gives the exact class, so a list of the right layout
        // but the wrong shape fails.
        EXPECT_EQ(typeid(*drawn[0].list), c.type);
        EXPECT_FLOAT_EQ(drawn[0].view.alpha, c.alpha);
        EXPECT_TRUE(outcome.drawn);
        // Quad and triangle lists of one layout share a template base, so four casts cover the
        // eight classes. An unknown class counts as 0, which no row expects.
        const auto vertexCount = [](const Media::VertexList& list) -> std::size_t {
            if (auto* l = dynamic_cast<const Media::VertexListTemplate<Media::XYZ_UV>*>(&list)) {
                return l->vertices.size();
            }
            if (auto* l = dynamic_cast<const Media::VertexListTemplate<Media::XYZ_COL>*>(&list)) {
                return l->vertices.size();
            }
            if (auto* l = dynamic_cast<const Media::VertexListTemplate<Media::XYZ_UV_NORM>*>(&list)) {
                return l->vertices.size();
            }
            if (auto* l = dynamic_cast<const Media::VertexListTemplate<Media::XYZ_COL_NORM>*>(&list)) {
                return l->vertices.size();
            }
            return 0;
        };
        EXPECT_EQ(vertexCount(*drawn[0].list), c.vertices);
    }
}

TEST_F(ScriptDrawFunctionsTest, VertexValuesLandInTheirFields)
{
    image = ShaderTest::upload(ShaderTest::blank(4, 2, {1, 0, 0, 1}));
    // A 32-value entry is grouped by kind: twelve position values, eight uv values, twelve normal
    // values. Hence the second vertex has x = 4 and the last nz is 32. q[13] = 4 and q[14] = 1 are
    // pixels on the 4 × 2 image, giving u = 1 and v = 0.5.
    const Outcome outcome =
        run("local q = {} for i = 1, 32 do q[i] = i end q[13] = 4 q[14] = 1 obj.drawpoly({q}) "
            "obj.drawpoly({{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}, 3) "
            "obj.drawpoly(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, -10, -10, 4, 0, 4, 2, 0, 2, 0.5)");
    ASSERT_EQ(outcome.error, "");
    ASSERT_EQ(drawn.size(), 3u);
    // A cast to a reference throws when the class is wrong, which fails the test before a vertex
    // is read.
    const auto& quad = dynamic_cast<const Media::VertexListQuadPosUvNorm&>(*drawn[0].list);
    EXPECT_FLOAT_EQ(quad.vertices[0].u, 1.0f) << "u in pixels over the width";
    EXPECT_FLOAT_EQ(quad.vertices[0].v, 0.5f);
    EXPECT_FLOAT_EQ(quad.vertices[1].x, 4.0f);
    EXPECT_FLOAT_EQ(quad.vertices[3].nz, 32.0f);
    const auto& triangles = dynamic_cast<const Media::VertexListTrianglePosUv&>(*drawn[1].list);
    EXPECT_FLOAT_EQ(triangles.vertices[2].u, 4.0f) << "per-vertex u as given";
    const auto* shared = dynamic_cast<const Media::VertexListQuadPosUv*>(drawn[2].list.get());
    ASSERT_NE(shared, nullptr);
    // The plain argument form also takes uv in pixels and limits it to the image, so -10 becomes 0
    // and 4 of 4 becomes 1.
    EXPECT_FLOAT_EQ(shared->vertices[0].u, 0.0f) << "clamped from -10 pixels";
    EXPECT_FLOAT_EQ(shared->vertices[2].u, 1.0f);
    EXPECT_FLOAT_EQ(shared->vertices[2].x, 1.0f);
    EXPECT_FLOAT_EQ(drawn[2].view.alpha, 0.5f);
}

// The numbers in "invalid vertex num" are the entries given and the vertices per shape: 6 is not a
// multiple of 4. Six values match no layout, and a fourth entry shorter than the first is refused
// as well.
TEST_F(ScriptDrawFunctionsTest, PolygonErrors)
{
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"obj.drawpoly({{1,2,3,4,5},{1,2,3,4,5},{1,2,3,4,5},{1,2,3,4,5},{1,2,3,4,5},{1,2,3,4,5}})",
         "invalid vertex num (6/4)"},
        {"obj.drawpoly({{1,2,3,4,5}})", "invalid vertex num (1/4)"},
        {"obj.drawpoly({{1,2,3,4,5},{1,2,3,4,5},{1,2,3,4,5}}, 5)", "invalid vertex num (3/5)"},
        {"obj.drawpoly({{1,2,3,4,5,6},{1,2,3,4,5,6},{1,2,3,4,5,6},{1,2,3,4,5,6}})", "invalid number of argument"},
        {"obj.drawpoly({{1,2,3,4,5},{1,2,3,4,5},{1,2,3,4,5},{1,2,3,4}})", "invalid number of argument"},
        {"obj.drawpoly({})", "argument not table"},
        {"obj.drawpoly({1, 2})", "argument not table"},
        {"obj.drawpoly(0, 0, 0, 1, 0, 0, 1, 1, 0)", "bad argument #10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        drawn.clear();
        image = ShaderTest::upload(ShaderTest::blank(4, 2, {1, 0, 0, 1}));
        const Outcome outcome = run(c.script);
        EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
        // A refused call must not have drawn part of its shapes.
        EXPECT_TRUE(drawn.empty());
    }
    // Colour entries draw without an image; image entries quietly do not.
    image.reset();
    drawn.clear();
    EXPECT_EQ(run("obj.drawpoly({{1,2,3,1,0,0,1},{1,2,3,1,0,0,1},{1,2,3,1,0,0,1}}, 3)").error, "");
    EXPECT_EQ(drawn.size(), 1u);
    EXPECT_EQ(run("obj.drawpoly({{1,2,3,4,5},{1,2,3,4,5},{1,2,3,4,5}}, 3)").error, "");
    // Still one, the draw of the colour run above, as the list was not emptied in between.
    EXPECT_EQ(drawn.size(), 1u);
}

}  // namespace

}  // namespace script_draw_functions_test

// The drawing operations of the output stages against a CPU reference of the blend formula
// and "over" composition, on 8 x 8 fixtures drawn 1:1.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../media/ObjectShaderSupport.h"
#include "effect/object/ObjectComposite.h"
#include "effect/object/VideoOutput.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"
#include "render/RenderVideoTargetObjectControls.h"

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

constexpr int kSize = 8;

// Both colours are premultiplied, so the source is added as it is and the destination is dimmed by
// the source's alpha. Half-transparent red (0.5, 0, 0, 0.5) over opaque white gives (1, 0.5, 0.5,
// 1).
Pixel over(const Pixel& o, const Pixel& d)
{
    Pixel r{};
    for (std::size_t c = 0; c < 4; ++c) {
        r[c] = o[c] + d[c] * (1.0f - o[3]);
    }
    return r;
}

// Alpha is summed like the colours and nothing is clamped, so a sum may pass 1.
Pixel added(const Pixel& o, const Pixel& d)
{
    Pixel r{};
    for (std::size_t c = 0; c < 4; ++c) {
        r[c] = o[c] + d[c];
    }
    return r;
}

// The three ways of drawing treat the same blend number differently; expected() holds those
// differences and run() makes the matching call.
enum class Operation { Object, Resource, PixelExact };

const char* nameOf(Operation op)
{
    return op == Operation::Object ? "drawObject" : op == Operation::Resource ? "drawToResource" : "drawPixelExact";
}

// What the operation leaves at one pixel for source s over destination d.
Pixel expected(Operation op, std::int32_t blend, float alpha, const Pixel& s, const Pixel& d)
{
    // Filled in by blendReference when the formula drops the pixel. The destination must then stay
    // exactly as it was, whatever colour came back.
    bool discarded = false;
    if (op == Operation::Resource) {
        // For a resource, 0 and 30 need no blend formula: they are plain "over" and plain addition
        // of the source scaled by alpha.
        if (blend == 0) {
            return over(ShaderTest::scale(s, alpha), d);
        }
        if (blend == 30) {
            return added(ShaderTest::scale(s, alpha), d);
        }
        const Pixel o = ObjectTest::blendReference(s, d, blend, alpha, discarded);
        if (discarded) {
            return d;
        }
        // From 20 up the formula's result is already the final pixel and replaces the destination.
        // Below 20 it is still a layer to be laid over it.
        return blend >= 20 ? o : over(o, d);
    }
    // The object draw turns negative values and those from 20 up into 0, while the pixel-exact
    // draw passes its value on untouched. Blend 25 is therefore a plain "over" for the first and
    // goes through the blend formula for the second.
    const std::int32_t shaderBlend = op == Operation::Object && (blend >= 20 || blend < 0) ? 0 : blend;
    if (shaderBlend == 0) {
        return over(ShaderTest::scale(s, alpha), d);
    }
    const Pixel o = ObjectTest::blendReference(s, d, shaderBlend, alpha, discarded);
    return discarded ? d : over(o, d);
}

// Draws once through the real output stage and reads the result back, giving the picture that
// expected() predicts pixel by pixel.
Image run(Operation op, std::int32_t blend, float alpha, const Image& source, const Image& destination)
{
    Effect::VideoOutput output;
    auto picture = ShaderTest::upload(source);
    Render::RenderVideoTargetObjectView view;
    view.blend = blend;
    view.alpha = alpha;
    // A resource draw works from the view alone onto an ordinary texture. The other two need a
    // frame and a context around the view.
    if (op == Operation::Resource) {
        auto target = ShaderTest::upload(destination);
        output.drawToResource(view, *target, picture.get(), nullptr);
        return ShaderTest::readBack(*target);
    }
    auto frame = ObjectTest::frame(destination);
    Render::RenderVideoTargetObject context;
    context.view = view;
    // The view holds a plain pointer, so the frame has to stay alive until the drawing is done.
    context.view.target = frame.get();
    if (op == Operation::Object) {
        output.drawObject(context, *frame, picture.get());
    } else {
        context.pixelExact = true;
        output.drawPixelExact(context, *frame, *picture);
    }
    return ObjectTest::readBack(*frame);
}

// One comparison for run() and expected(). The last field defaults to the reference check alone,
// so ordinary rows leave it out.
struct BlendRow {
    const char* name;
    Operation op;
    std::int32_t blend;
    float alpha;
    Image source;
    Image destination;
    // Besides the reference: the destination stays, or the colour is black.
    enum { Reference, KeepsDestination, Black } also = Reference;
};

// The colour's alpha is used as given, so the result is uniform but not necessarily opaque: some
// rows pass an alpha of 0.0005 or 0.
Image opaque(const Pixel& colour)
{
    return ShaderTest::blank(kSize, kSize, colour);
}

std::vector<BlendRow> blendRows()
{
    const Image source = ShaderTest::fixture(3, kSize, kSize);
    const Image destination = ShaderTest::fixture(11, kSize, kSize);
    // A gradient that stays within 0 to 1 on the 8 x 8 grid: red reaches 0.7 and green 0.65. Alpha
    // is 1, so a multiply by white has to give back exactly these colours.
    const Image opaqueDestination =
        ShaderTest::made(kSize, kSize, [](int x, int y) { return Pixel{0.1f * x, 0.05f * y + 0.3f, 0.6f, 1.0f}; });
    std::vector<BlendRow> rows;
    // 25 is included because the two draws part ways on it: the object draw falls back to 0 and
    // the pixel-exact one does not.
    for (std::int32_t blend : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 25}) {
        rows.push_back({"mode", Operation::Object, blend, 0.75f, source, destination});
        rows.push_back({"mode", Operation::PixelExact, blend, 0.75f, source, destination});
    }
    // Covers values on both sides of 20, where a resource draw changes from laying the result over
    // the destination to replacing it.
    for (std::int32_t blend : {20, 21, 22, 23, 25, 30, 3, 12}) {
        rows.push_back({"mode", Operation::Resource, blend, 0.75f, source, destination});
    }
    for (Operation op : {Operation::Object, Operation::Resource, Operation::PixelExact}) {
        // These rows have answers known without the formula. White times a colour is that colour,
        // so the destination must come through unchanged.
        rows.push_back({"multiply by opaque white", op, 3, 1.0f, opaque({1, 1, 1, 1}), opaqueDestination,
                        BlendRow::KeepsDestination});
        // Equal colours differ by 0 in each channel, which leaves opaque black.
        rows.push_back({"difference of equal colours", op, 12, 1.0f, opaque({0.3f, 0.6f, 0.2f, 1.0f}),
                        opaque({0.3f, 0.6f, 0.2f, 1.0f}), BlendRow::Black});
        // An alpha of 0.0005 is under the 0.001 limit, so the pixel is dropped even though blend 1
        // would otherwise add a little colour.
        rows.push_back({"source alpha below 0.001", op, 1, 1.0f, opaque({0.0004f, 0.0004f, 0.0004f, 0.0005f}),
                        destination, BlendRow::KeepsDestination});
    }
    // In these modes the result replaces the pixel, so an empty source could wipe the destination
    // if the formula did not keep it.
    for (std::int32_t blend : {20, 21, 22}) {
        rows.push_back({"transparent source", Operation::Resource, blend, 1.0f, opaque({0, 0, 0, 0}), destination,
                        BlendRow::KeepsDestination});
    }
    return rows;
}

TEST(ObjectDraw, BlendValuesMatchTheReference)
{
    for (const BlendRow& row : blendRows()) {
        const std::string what = std::string(nameOf(row.op)) + " " + row.name + " " + std::to_string(row.blend);
        const Image got = run(row.op, row.blend, row.alpha, row.source, row.destination);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const Pixel d = row.destination.at(x, y);
                const Pixel want = expected(row.op, row.blend, row.alpha, row.source.at(x, y), d);
                const std::string at = what + " at " + std::to_string(x) + "," + std::to_string(y);
                ObjectTest::expectPixelNear(got.at(x, y), want, at);
                if (row.also == BlendRow::KeepsDestination) {
                    // Compared with the destination itself, not with the reference, so that a
                    // mistake shared by the shader and the reference formula still shows.
                    ObjectTest::expectPixelNear(got.at(x, y), d, at + " keeps the destination");
                } else if (row.also == BlendRow::Black) {
                    ObjectTest::expectPixelNear(got.at(x, y), {0, 0, 0, 1}, at + " is black");
                }
            }
        }
    }
}

// Checks the offset calculation by itself, with no drawing, so a rounding error is told apart from
// a sampling one.
TEST(ObjectDraw, PixelExactOffsets)
{
    struct Row {
        // The sizes are unsigned while the result may be negative: 6 in 100 must give -47, so the
        // difference has to be taken as a signed number.
        std::uint32_t source;
        std::uint32_t frame;
        float centre;
        float position;
        std::int32_t want;
    };
    // The offset is (source - frame) / 2 + centre - position, with halves rounded away from zero.
    // 101 in 100 gives 0.5 and so 1, 99 in 100 gives -0.5 and so -1, and a position of 2.5 gives
    // -3. The last row is 47 + 1 + 2 = 50.
    const Row rows[] = {
        {101, 100, 0.0f, 0.0f, 1},   {99, 100, 0.0f, 0.0f, -1},   {100, 100, 0.5f, 0.0f, 1},
        {100, 100, -0.5f, 0.0f, -1}, {100, 100, 0.0f, 2.5f, -3},  {100, 100, 0.0f, 0.0f, 0},
        {6, 100, 0.0f, 0.4f, -47},   {100, 6, 1.0f, -2.0f, 50},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Effect::OutputShaderEffect::pixelExactOffset(row.centre, row.position, row.source, row.frame),
                  row.want)
            << row.source << " in " << row.frame << ", centre " << row.centre << ", position " << row.position;
    }
}

// The picture lands where the offset and the layer's offset put it.
TEST(ObjectDraw, PixelExactDrawsAtTheOffsetPlusTheLayerOffset)
{
    struct Row {
        int sourceWidth;
        float positionX;
        std::int32_t layerX;
        std::int32_t layerY;
        // The shift says which source pixel lies under a frame pixel, so it runs against the
        // movement: position -2 gives a shift of 2, and a layer offset of 3 downwards gives -3.
        int shiftX;
        int shiftY;
    };
    // A 9 x 8 picture in an 8 x 8 frame starts one texel in; a layer offset moves it back.
    const Row rows[] = {{9, 0.0f, 0, 0, 1, 0}, {9, 0.0f, 1, 0, 0, 0}, {8, -2.0f, 0, 3, 2, -3}};
    for (const Row& row : rows) {
        const Image source = ShaderTest::fixture(5, row.sourceWidth, kSize);
        const Image destination = ShaderTest::fixture(9, kSize, kSize);
        Effect::VideoOutput output;
        auto picture = ShaderTest::upload(source);
        auto frame = ObjectTest::frame(destination);
        Render::RenderVideoTargetObject context;
        context.pixelExact = true;
        context.view.position[0] = row.positionX;
        // The matrix is made for rows with an offset and left null for the first one, so both
        // states of the view are drawn.
        if (row.layerX != 0 || row.layerY != 0) {
            context.view.layerMatrix = std::make_shared<Render::LayerMatrix>();
            context.view.layerMatrix->x = row.layerX;
            context.view.layerMatrix->y = row.layerY;
        }
        output.drawPixelExact(context, *frame, *picture);
        const Image got = ObjectTest::readBack(*frame);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // A shifted position can lie outside the picture. It counts as transparent there,
                // so the destination is expected unchanged along that edge.
                const Pixel want = over(source.at(x + row.shiftX, y + row.shiftY), destination.at(x, y));
                ObjectTest::expectPixelNear(got.at(x, y), want,
                                            "layer " + std::to_string(row.layerX) + "," + std::to_string(row.layerY)
                                                + " at " + std::to_string(x) + "," + std::to_string(y));
            }
        }
    }
}

// A camera that sees the frame as the plain screen does.
class FakeCamera : public Effect::EffectBase, public Render::CameraTransform {
public:
    // Registered as a control for the camera medium; deriving from CameraTransform as well is what
    // supplies the matrices and vectors below.
    FakeCamera() : Effect::EffectBase(L"カメラ制御", Effect::EffectKind::Control, Effect::EffectMedia::Camera) {}
    std::shared_ptr<Effect::EffectBase> create() override { return nullptr; }
    Platform::Math::Matrix getViewProjectionMatrix(const Render::RenderVideoTargetObject&) override
    {
        // Using the screen matrix for the frame's own size makes the object land where it would
        // without a camera, so what differs comes from the camera path and not from the placement.
        return Render::RenderVideoTargetObject::getScreenMatrix({}, float(kSize), float(kSize));
    }
    // The fourth component is 1 for the eye, a point, and 0 for the direction, which must not move
    // with a translation.
    Platform::Math::Vector4 getEye(const Render::RenderVideoTargetObject&) override { return {0, 0, -1024, 1}; }
    Platform::Math::Vector4 getDirection(const Render::RenderVideoTargetObject&) override { return {0, 0, 1, 0}; }
    float getTilt(const Render::RenderVideoTargetObject&) override { return 0.0f; }
};

std::shared_ptr<Edit::Object> cameraObject()
{
    auto object = std::make_shared<Edit::Object>(0, 0, 100);
    object->effects.list.push_back(std::make_shared<FakeCamera>());
    return object;
}

// A light straight behind the eye whose map covers the object.
Media::RenderBuffer::Light shadowLight()
{
    Media::RenderBuffer::Light light;
    light.type = 2;
    // On the z axis the light stands at -100, between the eye at -1024 and an object at 0. Its
    // depth of 4096 reaches well past the object.
    light.pos[2] = -100.0f;
    light.range = 64.0f;
    light.depth = 4096.0f;
    return light;
}

// Collects what one draw under a camera left behind. shadowWritten has one entry per light asked
// for, even when the frame keeps no map for that light.
struct CameraRun {
    Image frame;
    std::vector<bool> shadowWritten;
    bool placementChanged = false;
};

CameraRun drawUnderCamera(std::int32_t blend, float alpha, std::size_t lights, std::int32_t billboard = 0)
{
    // Starting fully transparent lets drewSomething() take a non-zero alpha as proof of drawing.
    const Image destination = ShaderTest::blank(kSize, kSize, {0, 0, 0, 0});
    Effect::VideoOutput output;
    auto picture = ShaderTest::upload(ShaderTest::blank(kSize, kSize, {0.5f, 0.25f, 0.125f, 1.0f}));
    auto frame = ObjectTest::frame(destination);
    // The lights are in place before the auxiliary buffers are cleared, so the shadow maps belong
    // to these lights and start from the cleared state that the check below relies on.
    frame->lights.assign(lights, shadowLight());
    frame->clearAuxiliaryBuffers();
    Render::RenderVideoTargetObject context;
    context.view.camera = cameraObject();
    context.view.target = frame.get();
    context.view.blend = blend;
    context.view.alpha = alpha;
    context.view.billboard = billboard;
    output.drawObject(context, *frame, picture.get());
    CameraRun result;
    result.frame = ObjectTest::readBack(*frame);
    result.placementChanged = context.placementChanged;
    for (std::size_t i = 0; i < lights; ++i) {
        bool written = false;
        // A light past the end of the list, or one with a null map, counts as not written. This is
        // how the ninth light can be reported without reading out of bounds.
        if (i < frame->shadowBuffers.size() && frame->shadowBuffers[i]) {
            const Image map = ObjectTest::readBack(*frame->shadowBuffers[i]);
            for (const Pixel& p : map.pixels) {
                // An untouched map holds 1, and an object drawn into it leaves a smaller value, so
                // one texel below 1 is enough.
                written = written || p[0] < 1.0f;
            }
        }
        result.shadowWritten.push_back(written);
    }
    return result;
}

// Looks at alpha alone, so it holds just for frames that began transparent; opaque black counts as
// drawn.
bool drewSomething(const Image& image)
{
    for (const Pixel& p : image.pixels) {
        if (p[3] > 0.0f) {
            return true;
        }
    }
    return false;
}

TEST(ObjectDraw, CameraPaths)
{
    struct Row {
        const char* name;
        std::int32_t blend;
        float alpha;
        std::size_t lights;
        bool draws;
        std::vector<bool> shadows;
    };
    // Shadows are cast by a visible object with blend 0: alpha 0 draws neither picture nor shadow,
    // and blend 1 draws the picture without a shadow. With nine lights the first eight get a map,
    // and the object is still drawn.
    const Row rows[] = {
        {"plain under a lit camera", 0, 1.0f, 1, true, {true}},
        {"alpha 0", 0, 0.0f, 1, false, {false}},
        {"add under a lit camera", 1, 1.0f, 1, true, {false}},
        {"nine lights", 0, 1.0f, 9, true, {true, true, true, true, true, true, true, true, false}},
        {"unlit camera", 0, 1.0f, 0, true, {}},
        {"unlit camera, alpha 0", 0, 0.0f, 0, false, {}},
    };
    for (const Row& row : rows) {
        const CameraRun run = drawUnderCamera(row.blend, row.alpha, row.lights);
        EXPECT_EQ(drewSomething(run.frame), row.draws) << row.name;
        EXPECT_EQ(run.shadowWritten, row.shadows) << row.name;
        EXPECT_FALSE(run.placementChanged) << row.name;
    }
}

// Both non-zero billboard values must mark the placement as changed and 0 must not. No lights are
// needed, as the flag is the sole result read.
TEST(ObjectDraw, BillboardUnderACameraChangesThePlacement)
{
    EXPECT_TRUE(drawUnderCamera(0, 1.0f, 0, 1).placementChanged);
    EXPECT_TRUE(drawUnderCamera(0, 1.0f, 0, 2).placementChanged);
    EXPECT_FALSE(drawUnderCamera(0, 1.0f, 0, 0).placementChanged);
}

// The transition draw replaces the target when blending is off; the buffer draw ignores the
// view's alpha and blend.
TEST(ObjectDraw, TransitionAndBufferDraws)
{
    const Image source = ShaderTest::fixture(6, kSize, kSize);
    const Image destination = ShaderTest::fixture(12, kSize, kSize);
    struct Row {
        const char* name;
        bool toBuffer;
        bool blend;
        // Takes source and destination and gives the wanted pixel, so the three rows can share one
        // comparison loop.
        std::function<Pixel(const Pixel&, const Pixel&)> want;
    };
    const Row rows[] = {
        {"transition blended", false, true,
         [](const Pixel& s, const Pixel& d) { return over(ShaderTest::scale(s, 0.5f), d); }},
        {"transition replacing", false, false, [](const Pixel& s, const Pixel&) { return ShaderTest::scale(s, 0.5f); }},
        {"into a buffer", true, true, [](const Pixel& s, const Pixel& d) { return over(s, d); }},
    };
    for (const Row& row : rows) {
        Effect::VideoOutput output;
        auto picture = ShaderTest::upload(source);
        Image got;
        if (row.toBuffer) {
            auto target = ShaderTest::upload(destination);
            Edit::Scene scene(3, 0);
            // The scene is given the buffer's size so that the object is drawn 1:1 and can be
            // compared pixel for pixel.
            scene.width = kSize;
            scene.height = kSize;
            Render::RenderVideoTargetObject context;
            context.scene = &scene;
            // Set on purpose to values that would show: half alpha or blend 3 taken from the view
            // would not give the plain "over" the row wants.
            context.view.alpha = 0.5f;
            context.view.blend = 3;
            output.drawObjectToBuffer(context, *target, *picture);
            got = ShaderTest::readBack(*target);
        } else {
            auto frame = ObjectTest::frame(destination);
            Render::RenderVideoTargetObjectView view;
            view.alpha = 0.5f;
            output.drawTransition(view, *frame, *picture, row.blend);
            got = ObjectTest::readBack(*frame);
        }
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                ObjectTest::expectPixelNear(got.at(x, y), row.want(source.at(x, y), destination.at(x, y)),
                                            std::string(row.name) + " at " + std::to_string(x) + "," + std::to_string(y));
            }
        }
    }
}

// Inside an object composite the object goes into the composite's picture; alpha blends become "通常".
TEST(ObjectDraw, CompositeDrawsIntoItsPictureWithoutAlphaBlends)
{
    const Image source = ShaderTest::fixture(4, kSize, kSize);
    // Transparent to begin with, so the last check can tell that nothing was drawn into the frame
    // itself.
    auto frame = ObjectTest::frame(ShaderTest::blank(kSize, kSize, {0, 0, 0, 0}));
    auto composite = std::make_shared<Effect::ObjectComposite>();
    auto compositeObject = std::make_shared<Edit::Object>(0, 0, 100);
    compositeObject->effects.list.push_back(composite);
    auto output = std::make_shared<Effect::VideoOutput>();
    auto object = std::make_shared<Edit::Object>(1, 0, 100);
    object->effects.list.push_back(std::make_shared<Effect::VideoOutput>());
    object->effects.list.push_back(output);
    Render::RenderVideoTargetObject context;
    context.object = object;
    context.chain = std::make_shared<Render::RenderVideoTargetObject::Chain>(1, object);
    context.view.composite = compositeObject;
    context.view.target = frame.get();
    // 21 is one of the values that replace the destination on a resource draw. Here it has to act
    // as 0, leaving a plain copy of the source.
    context.view.blend = 21;
    output->outputVideo(context, *frame, ShaderTest::upload(source));
    // The picture grew to hold the 8 x 8 picture with a pixel to spare on each side.
    const Image inComposite = ShaderTest::readBack(composite->getCompositeBuffer(context.view, kSize, kSize));
    // The size is settled first, because the expected picture below is laid out for 10 x 10.
    ASSERT_EQ(inComposite.width, kSize + 2);
    ASSERT_EQ(inComposite.height, kSize + 2);
    // Moves the source in by one pixel. Position (0, 0) reads (-1, -1), outside the source, so the
    // rim is expected to be transparent.
    const Image centred = ShaderTest::made(kSize + 2, kSize + 2, [&](int x, int y) { return source.at(x - 1, y - 1); });
    ShaderTest::expectNear(inComposite, centred, "composite");
    EXPECT_FALSE(drewSomething(ObjectTest::readBack(*frame)));
}

}  // namespace

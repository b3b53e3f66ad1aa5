// Image loop, object divide and off-screen draw: the pieces each runs through the rest of the
// chain and the output, and the frame-sized image the off-screen draw hands on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effect/filter/BasicAngle.h"
#include "effect/filter/ImageLoop.h"
#include "effect/filter/ObjectDivide.h"
#include "effect/filter/TempDraw.h"
#include "media/RenderBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/AnchorList.h"
#include "render/RenderVideoTargetObject.h"
#include "tests/media/ShaderTestSupport.h"

namespace placement_filter_test {

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

// One draw as it reached the output. The picture is read back at once, so it can still be checked
// after its buffer is gone.
struct Drawn {
    float x, y;
    std::int32_t index, count;
    Image image;
};

// The object's output: records every draw and anchor pass; places the object at its own offset.
class RecordingOutput final : public Effect::EffectBase {
public:
    RecordingOutput() : EffectBase(L"記録出力", Effect::EffectKind::Output, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return nullptr; }
    void outputVideo(Render::RenderVideoTargetObject& context, Media::RenderBuffer&,
                     std::unique_ptr<Media::ResourceBuffer>&& image) override
    {
        // This is the position in the context as the filter left it. The output's own x and y are
        // not included, as only getOutputView() adds them.
        drawn.push_back({context.view.position[0], context.view.position[1], context.instanceIndex,
                         context.instanceCount, ShaderTest::readBack(*image)});
    }
    void anchorPass(Render::RenderVideoTargetObject&, std::int32_t width, std::int32_t height) override
    {
        anchors.emplace_back(width, height);
    }
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override
    {
        // Works on a copy, so asking where the output would place the object does not move the
        // object itself.
        Render::RenderVideoTargetObjectView view = context.view;
        view.position[0] += x;
        view.position[1] += y;
        return view;
    }
    float x = 0.0f;
    float y = 0.0f;
    std::vector<Drawn> drawn;
    std::vector<std::pair<std::int32_t, std::int32_t>> anchors;
};

// A filter later in the chain: which object indices it ran for.
class CountingFilter final : public Effect::EffectBase {
public:
    CountingFilter() : EffectBase(L"数える", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return nullptr; }
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override
    {
        // The index is noted at the moment the filter runs, so the list shows both which pieces
        // came through the rest of the chain and in what order.
        indices.push_back(context.instanceIndex);
        return std::move(image);
    }
    std::vector<std::int32_t> indices;
};

// Fills the input place at the head of the chain. It makes no picture, since the tests hand theirs
// straight to the filter under test.
class NoInput final : public Effect::EffectBase {
public:
    NoInput() : EffectBase(L"入力", Effect::EffectKind::Input, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return nullptr; }
};

// An object of the chain [input, output, filter under test, counting filter] on a 24 x 16 scene.
struct Chain {
    // The context points at the scene, frame and anchors held in this same struct, so a Chain must
    // stay where it was built and outlive any use of its context.
    explicit Chain(std::shared_ptr<Effect::EffectBase> filter) : filter(std::move(filter))
    {
        scene.width = 24;
        scene.height = 16;
        // this-> is needed here: the parameter has the same name as the member and is already
        // empty after the move. The order matters too, as only what stands after the filter under
        // test counts as the rest of its chain.
        object->effects.list = {std::make_shared<NoInput>(), output, this->filter, later};
        context.scene = &scene;
        context.object = object;
        context.chain = std::make_shared<Render::RenderVideoTargetObject::Chain>(1, object);
        context.view.target = &frame;
        context.anchors = &anchors;
        context.updateSectionTime();
    }
    // Calls only the filter under test. The counting filter and the output run only if that filter
    // passes pieces on to them itself.
    std::unique_ptr<Media::ResourceBuffer> run(const Image& picture)
    {
        return filter->filterVideo(context, ShaderTest::upload(picture));
    }

    // The services come first: the frame's buffer needs them.
    bool services = (ShaderTest::shared(), true);
    Edit::Scene scene{1, 0};
    std::shared_ptr<Edit::Object> object = std::make_shared<Edit::Object>(0, 0, 99);
    std::shared_ptr<RecordingOutput> output = std::make_shared<RecordingOutput>();
    std::shared_ptr<Effect::EffectBase> filter;
    std::shared_ptr<CountingFilter> later = std::make_shared<CountingFilter>();
    // Members are initialised in the order they are declared, so this has to stay below services.
    Media::RenderBuffer frame;
    Anchor::AnchorList anchors;
    Render::RenderVideoTargetObject context;
};

// Texel position (fx, fy) of the image, bilinear between texels, wrapping around.
Pixel wrapped(const Image& image, double fx, double fy)
{
    // floor and not truncation, so the fraction stays between 0 and 1 for negative positions as
    // well: -0.5 gives texel -1 and a weight of 0.5.
    const double x0 = std::floor(fx);
    const double y0 = std::floor(fy);
    const auto tx = static_cast<float>(fx - x0);
    const auto ty = static_cast<float>(fy - y0);
    const auto at = [&](double x, double y) {
        // Subtracting whole widths by floor brings negative texels into range: with a width of 6,
        // -1 becomes -1 + 6 = 5, where the % operator would leave -1.
        const auto wx = static_cast<int>(x - image.width * std::floor(x / image.width));
        const auto wy = static_cast<int>(y - image.height * std::floor(y / image.height));
        return image.at(wx, wy);
    };
    return ShaderTest::mix(ShaderTest::mix(at(x0, y0), at(x0 + 1, y0), tx),
                           ShaderTest::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx), ty);
}

// The expected picture: the texel at x shows the source at x + ox, so a positive offset moves the
// content to the left and upwards.
Image scrolled(const Image& picture, int width, int height, double ox, double oy)
{
    return ShaderTest::made(width, height, [&](int x, int y) { return wrapped(picture, x + ox, y + oy); });
}

TEST(ImageLoop, TilesTheImageScrolledWithWrapAround)
{
    struct Row {
        const char* name;
        int cols, rows;
        double ox, oy;
    };
    // An offset of 6 on a picture 6 wide is a full turn and has to look like no offset. The
    // fractional rows need blending between texels, and the negative ones need wrapping below
    // zero.
    const Row rows[] = {
        {"1 x 1", 1, 1, 0, 0},
        {"offset of one width", 1, 1, 6, 0},
        {"3 x 2, fractional offsets", 3, 2, 1.25, -0.5},
        {"2 x 3, negative offsets", 2, 3, -7.75, 2.5},
    };
    const Image picture = ShaderTest::fixture(5, 6, 4);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto loop = std::make_shared<Effect::ImageLoop>();
        loop->columns.setValueAt(row.cols, 0);
        loop->rows.setValueAt(row.rows, 0);
        loop->offsetX.setValueAt(row.ox, 0);
        loop->offsetY.setValueAt(row.oy, 0);
        Chain chain(loop);
        auto out = chain.run(picture);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->width, 6u * row.cols);
        ASSERT_EQ(out->height, 4u * row.rows);
        // Bilinear weights are sampled in 1/256 steps.
        ShaderTest::expectNear(ShaderTest::readBack(*out), scrolled(picture, 6 * row.cols, 4 * row.rows, row.ox, row.oy),
                               "tiles", 6e-3f);
        // Without separateObjects the tiles form a single returned image, so nothing may reach the
        // output during the call.
        EXPECT_TRUE(chain.output->drawn.empty());
    }
}

TEST(ImageLoop, IndividualTilesAreObjectsAroundTheObjectsPosition)
{
    const Image picture = ShaderTest::fixture(9, 6, 4);
    auto loop = std::make_shared<Effect::ImageLoop>();
    loop->columns.setValueAt(3, 0);
    loop->rows.setValueAt(2, 0);
    loop->offsetX.setValueAt(1.5, 0);
    loop->separateObjects.value = true;
    Chain chain(loop);
    chain.context.view.position[0] = 10.0f;
    chain.context.view.position[1] = 20.0f;
    // The object is itself the second of two individual objects.
    chain.context.instanceIndex = 1;
    // Splitting the second of two objects into 6 tiles multiplies both numbers: indices run from 1
    // * 6 = 6 to 11, and the count becomes 2 * 6 = 12.
    chain.context.instanceCount = 2;
    // Null means that the tiles have already been run through the rest of the chain, leaving no
    // picture for the caller to carry on with.
    EXPECT_EQ(chain.run(picture), nullptr);
    const Image tile = scrolled(picture, 6, 4, 1.5, 0);
    // Tiles are 6 x 4 and the grid is centred on the object at (10, 20). The columns sit at 10 -
    // 6, 10 and 10 + 6, and the two rows half a tile above and below, at 20 - 2 and 20 + 2.
    const float xs[3] = {4.0f, 10.0f, 16.0f};
    const float ys[2] = {18.0f, 22.0f};
    ASSERT_EQ(chain.output->drawn.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE("tile " + std::to_string(k));
        const Drawn& d = chain.output->drawn[k];
        EXPECT_FLOAT_EQ(d.x, xs[k % 3]);
        EXPECT_FLOAT_EQ(d.y, ys[k / 3]);
        EXPECT_EQ(d.index, 6 + static_cast<std::int32_t>(k));
        EXPECT_EQ(d.count, 12);
        ShaderTest::expectNear(d.image, tile, "tile", 6e-3f);
    }
    EXPECT_EQ(chain.later->indices, (std::vector<std::int32_t>{6, 7, 8, 9, 10, 11}));
    EXPECT_TRUE(chain.context.splitPicture);
    // The position is moved for each tile while it is drawn, and has to be put back afterwards.
    EXPECT_FLOAT_EQ(chain.context.view.position[0], 10.0f);
    // The whole's handles only: the tiles after the first collect none.
    ASSERT_FALSE(chain.output->anchors.empty());
    // The handles cover the whole grid: 3 * 6 = 18 wide and 2 * 4 = 8 high.
    EXPECT_EQ(chain.output->anchors.back(), std::make_pair(18, 8));
}

TEST(ObjectDivide, PiecesRunRowByRowWhereTheySatInTheWhole)
{
    struct Piece {
        int x0, y0, width, height;
        std::int32_t index;
    };
    struct Row {
        const char* name;
        int width, height, cols, rows;
        std::vector<Piece> pieces;
    };
    // Cut i lies at i * size / count, rounded down. 100 pixels in 3 columns are cut at 0, 33, 66
    // and 100, so the last piece takes the spare pixel. 2 pixels in 4 columns are cut at 0, 0, 1,
    // 1 and 2, which leaves columns 0 and 2 empty.
    const Row rows[] = {
        {"1 x 1", 8, 6, 1, 1, {{0, 0, 8, 6, 0}}},
        {"3 columns of 100 pixels", 100, 4, 3, 1, {{0, 0, 33, 4, 0}, {33, 0, 33, 4, 1}, {66, 0, 34, 4, 2}}},
        {"2 x 2 of 5 x 3", 5, 3, 2, 2, {{0, 0, 2, 1, 0}, {2, 0, 3, 1, 1}, {0, 1, 2, 2, 2}, {2, 1, 3, 2, 3}}},
        // More columns than pixels: the empty pieces are skipped and keep their numbers.
        {"4 columns of 2 pixels", 2, 3, 4, 1, {{0, 0, 1, 3, 1}, {1, 0, 1, 3, 3}}},
        {"3 rows of 1 pixel", 4, 1, 1, 3, {{0, 0, 4, 1, 2}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Image picture = ShaderTest::fixture(3, row.width, row.height);
        auto divide = std::make_shared<Effect::ObjectDivide>();
        divide->columns.setValueAt(row.cols, 0);
        divide->rows.setValueAt(row.rows, 0);
        Chain chain(divide);
        chain.context.view.position[0] = 5.0f;
        EXPECT_EQ(chain.run(picture), nullptr);
        // Stops the row on a wrong number of draws, as the loop below reads drawn by the index of
        // the expected piece.
        ASSERT_EQ(chain.output->drawn.size(), row.pieces.size());
        std::vector<std::int32_t> indices;
        for (std::size_t k = 0; k < row.pieces.size(); ++k) {
            const Piece& p = row.pieces[k];
            const Drawn& d = chain.output->drawn[k];
            SCOPED_TRACE("piece " + std::to_string(k));
            EXPECT_EQ(d.index, p.index);
            // The count includes empty pieces, so it can be larger than the number of draws.
            EXPECT_EQ(d.count, row.cols * row.rows);
            // Positions are those of centres, so a piece moves by the distance between its own
            // centre and that of the whole. With 100 pixels in 3 columns and the object at 5, the
            // pieces land at -28.5, 4.5 and 38.
            EXPECT_FLOAT_EQ(d.x, 5.0f + (p.width - row.width) / 2.0f + p.x0);
            EXPECT_FLOAT_EQ(d.y, (p.height - row.height) / 2.0f + p.y0);
            ShaderTest::expectNear(d.image, ShaderTest::made(p.width, p.height, [&](int x, int y) {
                                       return picture.at(x + p.x0, y + p.y0);
                                   }),
                                   "piece");
            indices.push_back(p.index);
        }
        // The rest of the chain runs once for each piece with pixels, and not at all for the empty
        // ones.
        EXPECT_EQ(chain.later->indices, indices);
        // After the last piece the index stands one past the end, and it gets there even when the
        // final pieces differ in size or some were skipped.
        EXPECT_EQ(chain.context.instanceIndex, row.cols * row.rows);
        EXPECT_TRUE(chain.context.splitPicture);
        ASSERT_FALSE(chain.output->anchors.empty());
        EXPECT_EQ(chain.output->anchors.back(), std::make_pair(row.width, row.height));
    }
}

TEST(TempDraw, DrawsThePlacedObjectIntoAFrameSizedImage)
{
    struct Row {
        const char* name;
        float x, y;
        // Where the picture's top-left lands; the output adds (3, -2).
        int left, top;
    };
    // The 24 x 16 frame has its centre at (12, 8), and a 6 x 4 picture reaches 3 left and 2 up
    // from its own. "moved" therefore starts at 12 - 3 + 2 + 3 = 14 and 8 - 2 + 3 - 2 = 7. The
    // last row only needs a left edge beyond the frame, so that nothing shows.
    const Row rows[] = {
        {"moved", 2.0f, 3.0f, 14, 7},
        {"centred", -3.0f, 2.0f, 9, 6},
        {"off the frame", 1000.0f, 0.0f, 1000, 0},
    };
    const Image picture = ShaderTest::fixture(4, 6, 4);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Chain chain(std::make_shared<Effect::TempDraw>());
        // The view has no target here, and the size expected of the result is that of the scene.
        chain.context.view.target = nullptr;
        chain.output->x = 3.0f;
        chain.output->y = -2.0f;
        chain.context.view.position[0] = row.x;
        chain.context.view.position[1] = row.y;
        // Half alpha shows where the fading happens. The pixels must come out at full strength and
        // the view must keep its 0.5, or the object would be faded twice.
        chain.context.view.alpha = 0.5f;
        auto out = chain.run(picture);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->width, 24u);
        ASSERT_EQ(out->height, 16u);
        // Drawn opaque: the output applies the alpha when it draws the image.
        ShaderTest::expectNear(ShaderTest::readBack(*out), ShaderTest::made(24, 16, [&](int x, int y) {
                                   // Most of the frame lies outside the 6 x 4 picture, so this
                                   // relies on at() giving a transparent texel for positions
                                   // beyond its edges.
                                   return picture.at(x - row.left, y - row.top);
                               }),
                               "frame");
        EXPECT_TRUE(chain.context.pixelExact);
        EXPECT_TRUE(chain.context.placementChanged);
        // The position is now part of the pixels, so the view has to return to zero, or the object
        // would be shifted again when the frame-sized image is drawn.
        EXPECT_FLOAT_EQ(chain.context.view.position[0], 0.0f);
        EXPECT_FLOAT_EQ(chain.context.view.position[1], 0.0f);
        EXPECT_FLOAT_EQ(chain.context.view.alpha, 0.5f);
        // The object's handles with its own image size.
        EXPECT_EQ(chain.output->anchors, (std::vector<std::pair<std::int32_t, std::int32_t>>{{6, 4}}));
    }
}

TEST(TempDraw, ASecondPassesThroughAndALaterTurnIsAboutTheFramesCentre)
{
    Chain chain(std::make_shared<Effect::TempDraw>());
    chain.context.view.target = nullptr;
    // Position, rotation, scale and centre all start away from their neutral values, so the checks
    // at the end show that each one was reset.
    chain.context.view.position[0] = 7.0f;
    chain.context.view.rotation[2] = 30.0f;
    chain.context.view.scale[0] = 2.0f;
    chain.context.view.centre[0] = 4.0f;
    auto frameSized = chain.run(ShaderTest::fixture(2, 6, 4));
    ASSERT_TRUE(frameSized);
    const Media::ResourceBuffer* given = frameSized.get();
    // A separate instance on the same context. It has to return the very buffer it was given and
    // add no second anchor pass, so what lets it through cannot be stored in the first filter.
    Effect::TempDraw second;
    EXPECT_EQ(second.filterVideo(chain.context, std::move(frameSized)).get(), given);
    EXPECT_EQ(chain.output->anchors.size(), 1u);
    Effect::BasicAngle turn;
    turn.z.setValueAt(90.0, 0);
    EXPECT_TRUE(turn.filterVideo(chain.context, ShaderTest::upload(ShaderTest::fixture(2, 24, 16))));
    // The frame-sized image turns about its centre, which is the frame's: nothing of the object's
    // own placement is left.
    const Render::RenderVideoTargetObjectView& view = chain.context.view;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(view.position[i], 0.0f);
        EXPECT_FLOAT_EQ(view.centre[i], 0.0f);
        EXPECT_FLOAT_EQ(view.scale[i], 1.0f);
    }
    // Exactly 90 and not 30 + 90 = 120, as the object's first rotation was already drawn into the
    // image.
    EXPECT_FLOAT_EQ(view.rotation[2], 90.0f);
}

}  // namespace

}  // namespace placement_filter_test

// Models drawn mesh by mesh through an object's output stage: what the output
// effect receives, what the context holds afterwards, and the pixels of the
// real standard output on the software rasterizer.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include <unistd.h>

#include "../media/ObjectShaderSupport.h"
#include "core/ScopedHooks.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/object/ModelLoad.h"
#include "effect/object/VideoOutput.h"
#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "render/AnchorList.h"
#include "render/ModelCache.h"
#include "media/ImageBuffer.h"
#include "media/MediaHooks.h"
#include "media/ModelBuffer.h"
#include "media/ModelDrawTarget.h"
#include "media/VertexListTriangle.h"
#include "media/resource/ShaderResource.h"
#include "project/Object.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"
#include "render/ModelDrawContext.h"
#include "render/VramCache.h"
#include "render/RenderVideoTargetObject.h"

namespace model_draw_test {

namespace {

namespace fs = std::filesystem;

// What the output stage was handed for one mesh.
struct OutputCall {
    bool textured = false;
    Media::ResourceBuffer* texture = nullptr;
    std::string list;
    std::vector<float> firstVertex;
    float scale[3] = {};
    float alpha = 0.0f;
    Platform::Gpu::SamplerState* sampler = nullptr;
};

class RecordingOutput final : public Effect::EffectBase {
public:
    explicit RecordingOutput(std::uint8_t kind) : EffectBase(L"記録", kind, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return nullptr; }

    void outputVideo(Render::RenderVideoTargetObject& context, Media::RenderBuffer&,
                     std::unique_ptr<Media::ResourceBuffer>&& image) override
    {
        OutputCall call;
        call.textured = image != nullptr;
        call.texture = image.get();
        if (image) {
            sharedTexture = image->texture.get();
        }
        if (auto* uv = dynamic_cast<Media::VertexListTrianglePosUvNorm*>(context.vertexList.get())) {
            call.list = "uv";
            const auto& v = uv->vertices.front();
            call.firstVertex = {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v, v.alpha, v.tail};
        } else if (auto* colour = dynamic_cast<Media::VertexListTrianglePosColorNorm*>(context.vertexList.get())) {
            call.list = "colour";
            const auto& v = colour->vertices.front();
            call.firstVertex = {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.r, v.g, v.b, v.a};
        }
        for (int i = 0; i < 3; ++i) {
            call.scale[i] = context.view.scale[i];
        }
        call.alpha = context.view.alpha;
        call.sampler = context.view.sampler.get();
        calls.push_back(call);
        if (raise) {
            throw std::runtime_error("output failed");
        }
    }

    std::vector<OutputCall> calls;
    Platform::Gpu::Texture* sharedTexture = nullptr;
    bool raise = false;
};

Media::ModelBuffer::Mesh mesh(std::vector<Media::ModelVertex> vertices, std::wstring texture = {})
{
    Media::ModelBuffer::Mesh m;
    m.vertices = std::move(vertices);
    m.texturePath = std::move(texture);
    return m;
}

const std::vector<Media::ModelVertex> kTriangle = {
    {1, 2, 3, 0.25f, 0.5f, 0, 0, -1}, {4, 5, 6, 1, 0, 0, 0, -1}, {7, 8, 9, 0, 1, 0, 0, -1}};

class ModelDrawTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto input = std::make_shared<RecordingOutput>(Effect::EffectKind::Input);
        object->effects.list = {input, output};
        context.object = object;
        context.view.target = frame.get();
        context.view.scale[0] = 2.0f;
        context.view.alpha = 0.8f;
    }

    Render::ModelDrawContext target(std::vector<std::wstring>* asked = nullptr)
    {
        return Render::ModelDrawContext(context, [this, asked](const std::wstring& path) {
            if (asked != nullptr) {
                asked->push_back(path);
            }
            return texture;
        });
    }

    std::unique_ptr<Media::RenderBuffer> frame = ObjectTest::frame(ShaderTest::blank(4, 4));
    std::shared_ptr<Media::ResourceBuffer> texture = ShaderTest::upload(ShaderTest::blank(2, 2, {1, 0, 0, 1}));
    std::shared_ptr<RecordingOutput> output = std::make_shared<RecordingOutput>(Effect::EffectKind::Output);
    std::shared_ptr<Edit::Object> object = std::make_shared<Edit::Object>(0, 0, 9);
    Render::RenderVideoTargetObject context;
};

TEST_F(ModelDrawTest, TexturedThenColouredMeshGiveTwoOutputCalls)
{
    Media::ModelBuffer model;
    model.meshes.push_back(mesh(kTriangle, L"/x/t.png"));
    auto coloured = mesh(kTriangle);
    coloured.red = 0.25f;
    coloured.green = 0.5f;
    coloured.blue = 0.75f;
    coloured.opacity = 0.5f;
    model.meshes.push_back(coloured);
    const auto sampler = ShaderTest::shared().samplerStates.state(2);
    model.meshes[0].sampler = sampler;
    model.meshes[1].sampler = sampler;
    std::vector<std::wstring> asked;
    auto drawTarget = target(&asked);
    model.draw(drawTarget);

    EXPECT_EQ(asked, std::vector<std::wstring>{L"/x/t.png"});
    ASSERT_EQ(output->calls.size(), 2u);
    const OutputCall& first = output->calls[0];
    EXPECT_TRUE(first.textured);
    // The cached texture is lent, not copied.
    EXPECT_EQ(output->sharedTexture, texture->texture.get());
    EXPECT_EQ(first.list, "uv");
    EXPECT_EQ(first.firstVertex, (std::vector<float>{1, 2, 3, 0, 0, -1, 0.25f, 0.5f, 1.0f, 0.0f}));
    EXPECT_FLOAT_EQ(first.alpha, 0.8f);
    EXPECT_EQ(first.sampler, sampler.get());
    const OutputCall& second = output->calls[1];
    EXPECT_FALSE(second.textured);
    EXPECT_EQ(second.list, "colour");
    // The opacity goes once, into the placement: the vertex alpha stays 1.
    EXPECT_EQ(second.firstVertex, (std::vector<float>{1, 2, 3, 0, 0, -1, 0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_FLOAT_EQ(second.alpha, 0.4f);
    EXPECT_FLOAT_EQ(second.scale[0], 200.0f);
    EXPECT_FLOAT_EQ(second.scale[1], 100.0f);
    EXPECT_FLOAT_EQ(second.scale[2], 100.0f);

    // Put back as it was.
    EXPECT_FLOAT_EQ(context.view.alpha, 0.8f);
    EXPECT_FLOAT_EQ(context.view.scale[0], 2.0f);
    EXPECT_FLOAT_EQ(context.view.scale[1], 1.0f);
    EXPECT_EQ(context.vertexList, nullptr);
    EXPECT_EQ(context.view.sampler, nullptr);
}

TEST_F(ModelDrawTest, MeshScaleFactorsMultiplyTheObjectsScale)
{
    Media::ModelBuffer model;
    auto m = mesh(kTriangle);
    m.scaleX = 10.0f;
    m.scaleY = 20.0f;
    m.scaleZ = 30.0f;
    model.meshes.push_back(m);
    auto drawTarget = target();
    model.draw(drawTarget);
    ASSERT_EQ(output->calls.size(), 1u);
    EXPECT_FLOAT_EQ(output->calls[0].scale[0], 20.0f);
    EXPECT_FLOAT_EQ(output->calls[0].scale[1], 20.0f);
    EXPECT_FLOAT_EQ(output->calls[0].scale[2], 30.0f);
}

TEST_F(ModelDrawTest, TextureTheCacheCannotGiveDrawsColoured)
{
    Media::ModelBuffer model;
    model.meshes.push_back(mesh(kTriangle, L"/x/t.png"));
    texture.reset();
    auto drawTarget = target();
    model.draw(drawTarget);
    ASSERT_EQ(output->calls.size(), 1u);
    EXPECT_EQ(output->calls[0].list, "colour");
}

// The model input's way: a copy of the context draws, the object's own stays.
TEST_F(ModelDrawTest, DrawModelWorksOnACopyOfTheContext)
{
    Media::ModelBuffer model;
    auto m = mesh(kTriangle);
    m.opacity = 0.5f;
    model.meshes.push_back(m);
    Render::drawModel(model, context);
    ASSERT_EQ(output->calls.size(), 1u);
    EXPECT_FLOAT_EQ(output->calls[0].alpha, 0.4f);
    EXPECT_EQ(output->calls[0].list, "colour");
    EXPECT_FLOAT_EQ(context.view.alpha, 0.8f);
    EXPECT_EQ(context.vertexList, nullptr);
}

// The calls the draw makes, in order.
class RecordingTarget final : public Media::ModelDrawTarget {
public:
    Placement getPlacement() const override { return placement; }
    void setPlacement(const Placement& p) override
    {
        placement = p;
        calls.push_back("placement " + std::to_string(p.alpha));
    }
    void setSampler(std::shared_ptr<Platform::Gpu::SamplerState> s) override
    {
        calls.push_back(s ? "sampler" : "sampler none");
    }
    void setVertexList(std::shared_ptr<Media::VertexList> list) override
    {
        calls.push_back(!list ? "list none" : list->empty() ? "list empty" : "list");
    }
    std::shared_ptr<Media::ResourceBuffer> getImageResource(const std::wstring&) override { return nullptr; }
    void outputVideo(const std::shared_ptr<Media::ResourceBuffer>&) override { calls.push_back("output"); }
    void releaseDrawResources() override { calls.push_back("release"); }

    Placement placement;
    std::vector<std::string> calls;
};

TEST(ModelDrawOrder, EmptyMeshIsSkippedWithoutTouchingThePlacement)
{
    Media::ModelBuffer model;
    model.meshes.push_back(mesh({}));
    RecordingTarget target;
    target.placement.alpha = 0.5f;
    model.draw(target);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"list none", "list empty", "list none", "sampler none",
                                                      "placement " + std::to_string(0.5f), "release"}));

    model.meshes.push_back(mesh(kTriangle));
    target.calls.clear();
    model.draw(target);
    EXPECT_EQ(target.calls,
              (std::vector<std::string>{"list none", "list empty", "list none", "list", "sampler none",
                                        "placement " + std::to_string(0.5f), "output", "list none", "sampler none",
                                        "placement " + std::to_string(0.5f), "release"}));
}

TEST_F(ModelDrawTest, RaisingOutputStillReleasesTheDrawResources)
{
    Media::ModelBuffer model;
    auto m = mesh(kTriangle);
    m.opacity = 0.5f;
    m.sampler = ShaderTest::shared().samplerStates.state(2);
    model.meshes.push_back(m);
    model.meshes.push_back(mesh(kTriangle));
    output->raise = true;
    auto drawTarget = target();
    EXPECT_THROW(model.draw(drawTarget), std::runtime_error);
    EXPECT_EQ(output->calls.size(), 1u);
    EXPECT_EQ(context.vertexList, nullptr);
    EXPECT_EQ(context.view.sampler, nullptr);
    // The placement is left as the failed mesh set it.
    EXPECT_FLOAT_EQ(context.view.alpha, 0.4f);
}

// The real standard output on llvmpipe, outside a camera.
class ModelPixelsTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::path(testing::TempDir()) / ("model_pixels_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        hooks->hasVideoExtension = [](const std::wstring& extension) { return extension == L"png"; };
    }
    void TearDown() override { fs::remove_all(folder); }

    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream(folder / name, std::ios::binary) << text;
    }

    ShaderTest::Image draw(const std::string& mtl)
    {
        write("square.obj", "mtllib square.mtl\n"
                            "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\n"
                            "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 -1\n"
                            "usemtl m\nf 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\n");
        write("square.mtl", mtl);
        write("red.png", "decoded by the VRAM cache in the program");
        // The device first: the loader takes its sampler from the shader resources.
        auto frame = ObjectTest::frame(ShaderTest::blank(kSize, kSize));
        const auto model = Media::loadModelFile(System::utf8ToWide((folder / "square.obj").string()), false);
        EXPECT_NE(model, nullptr);
        if (!model) {
            return {};
        }
        EXPECT_EQ(model->meshes.front().sampler, ShaderTest::shared().samplerStates.state(2));
        auto object = std::make_shared<Edit::Object>(0, 0, 9);
        object->effects.list = {std::make_shared<RecordingOutput>(Effect::EffectKind::Input),
                                std::make_shared<Effect::VideoOutput>()};
        Render::RenderVideoTargetObject context;
        context.object = object;
        context.view.target = frame.get();
        // The texture comes as the program's does: the VRAM cache uploads the
        // image cache's decoded picture, here an opaque red BGRA image.
        System::ScopedHooks<Cache::MediaCacheHooks> cacheHooks{Cache::mediaCacheHooks()};
        std::vector<std::wstring> decoded;
        cacheHooks->readVideo = [&decoded](const std::wstring& name, std::int32_t) {
            decoded.push_back(name);
            auto image = Media::ImageBuffer::makeShared(87, 8, 8, 0);
            for (std::uint32_t y = 0; y < 8; ++y) {
                auto* row = image->pixels.data + std::size_t(y) * image->pitch;
                for (std::uint32_t x = 0; x < 8; ++x) {
                    const std::uint8_t bgra[4] = {0, 0, 255, 255};
                    std::memcpy(row + 4 * x, bgra, 4);
                }
            }
            return image;
        };
        Cache::ImageCache images;
        Cache::VramCache vram(images);
        Render::ModelDrawContext target(context, [&vram](const std::wstring& path) {
            return vram.getImageResource(path);
        });
        model->draw(target);
        EXPECT_EQ(decoded, model->meshes.front().texturePath.empty()
                               ? std::vector<std::wstring>{}
                               : std::vector<std::wstring>{System::utf8ToWide((folder / "red.png").string())});
        return ObjectTest::readBack(*frame);
    }

    static void expectSquare(ShaderTest::Image image)
    {
        ASSERT_EQ(image.width, kSize);
        int wrong = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const bool inside = x >= 50 && x < 150 && y >= 50 && y < 150;
                const ShaderTest::Pixel want = inside ? ShaderTest::Pixel{0.5f, 0, 0, 0.5f} : ShaderTest::Pixel{0, 0, 0, 0};
                const ShaderTest::Pixel got = image(x, y);
                for (std::size_t c = 0; c < 4; ++c) {
                    if (std::abs(got[c] - want[c]) > 1.0f / 1024) {
                        if (++wrong <= 5) {
                            ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << " is " << got[c];
                        }
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    static constexpr int kSize = 200;
    fs::path folder;
    System::ScopedHooks<Media::MediaHooks> hooks{Media::mediaHooks()};
};

TEST_F(ModelPixelsTest, ColouredSquareAtHalfOpacity)
{
    expectSquare(draw("newmtl m\nKd 1 0 0\nd 0.5\n"));
}

TEST_F(ModelPixelsTest, TexturedSquareAtHalfOpacity)
{
    expectSquare(draw("newmtl m\nKd 0 1 0\nd 0.5\nmap_Kd red.png\n"));
}

// A filter of the model object's chain: what it is run on.
class DummyRunFilter final : public Effect::EffectBase {
public:
    DummyRunFilter() : EffectBase(L"記録", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return nullptr; }
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override
    {
        sizes.emplace_back(image->width, image->height);
        collecting.push_back(context.anchors != nullptr);
        // Filters reach the model through the placement.
        context.view.alpha = 0.5f;
        return std::move(image);
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    std::vector<bool> collecting;
};

// The standard drawing's pixels, and the sizes its handles are asked for.
class HandleRecordingOutput final : public Effect::EffectBase {
public:
    HandleRecordingOutput() : EffectBase(L"記録", Effect::EffectKind::Output, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return nullptr; }
    void outputVideo(Render::RenderVideoTargetObject& context, Media::RenderBuffer& target,
                     std::unique_ptr<Media::ResourceBuffer>&& image) override
    {
        drawing.outputVideo(context, target, std::move(image));
    }
    void anchorPass(Render::RenderVideoTargetObject&, std::int32_t width, std::int32_t height) override
    {
        handles.emplace_back(width, height);
    }
    Effect::VideoOutput drawing;
    std::vector<std::pair<std::int32_t, std::int32_t>> handles;
};

TEST_F(ModelPixelsTest, TheModelInputDrawsTheCachedModelAfterItsFiltersDummyRun)
{
    System::Singleton<Setting::SettingService> settings;
    System::ScopedHooks<System::CoreHooks> makers{System::coreHooks()};
    makers->makeModelCache = [] { return std::make_shared<Cache::ModelCache>(); };
    System::Singleton<Cache::CacheService> caches;
    write("square.obj", "mtllib square.mtl\n"
                        "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nvn 0 0 -1\n"
                        "usemtl m\nf 1//1 2//1 3//1\nf 1//1 3//1 4//1\n");
    write("square.mtl", "newmtl m\nKd 1 0 0\n");
    auto frame = ObjectTest::frame(ShaderTest::blank(kSize, kSize));
    auto input = std::make_shared<Effect::ModelLoad>();
    auto filter = std::make_shared<DummyRunFilter>();
    auto object = std::make_shared<Edit::Object>(0, 0, 9);
    // The output is the object's second effect.
    auto output = std::make_shared<HandleRecordingOutput>();
    object->effects.list = {input, output, filter};
    Render::RenderVideoTargetObject context;
    context.object = object;
    context.chain = std::make_shared<Render::RenderVideoTargetObject::Chain>(1, object);
    context.view.target = frame.get();
    Anchor::AnchorList handles;
    Anchor::AnchorList* const anchors = &handles;
    context.anchors = anchors;

    // No file: nothing drawn, no filter run.
    EXPECT_EQ(input->inputVideo(context), nullptr);
    EXPECT_TRUE(filter->sizes.empty());

    input->file.path = System::utf8ToWide((folder / "square.obj").string());
    input->preInputVideo(context);
    EXPECT_EQ(input->inputVideo(context), nullptr);
    // The filters ran once on a 1 x 1 image without handles, and their placement drew the model.
    EXPECT_EQ(filter->sizes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1u, 1u}}));
    EXPECT_EQ(filter->collecting, std::vector<bool>{false});
    EXPECT_EQ(context.anchors, anchors);
    // The object's own handles come after the drawing.
    EXPECT_EQ(output->handles, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}}));
    expectSquare(ObjectTest::readBack(*frame));

    // Adjusted axes are an entry of their own.
    Cache::ModelCache& cache = *caches.getInstance()->getModelCache();
    EXPECT_EQ(cache.getStore().getCount(), 1u);
    EXPECT_EQ(input->cacheKey(), input->file.path);
    input->adjustAxes.value = true;
    EXPECT_EQ(input->cacheKey(), L"*" + input->file.path);
    context.anchors = nullptr;
    input->preInputVideo(context);
    EXPECT_EQ(input->inputVideo(context), nullptr);
    EXPECT_EQ(cache.getStore().getCount(), 2u);
    // A disabled filter is no reason for a dummy run.
    filter->disable = true;
    input->inputVideo(context);
    EXPECT_EQ(filter->sizes.size(), 2u);
}

}  // namespace

}  // namespace model_draw_test

// A still image object's filtered picture kept in the VRAM cache from frame to frame: the key
// against changes of everything the picture is computed from, and frames drawn with the kept
// picture against the same frames drawn with the cache emptied first, texel for texel.
#include "render/KeptPicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../media/ObjectShaderSupport.h"
#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "effect/filter/BasicAlpha.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/ColorFilter.h"
#include "effect/movement/LinearMove.h"
#include "effect/object/ImageLoad.h"
#include "effect/object/VideoOutput.h"
#include "media/ImageService.h"
#include "media/ResourceBuffer.h"
#include "plugin/InputService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/Project.h"
#include "render/ImageCache.h"
#include "render/MediaCacheClear.h"
#include "render/MediaCacheHooks.h"
#include "render/RenderVideoTargetObject.h"
#include "render/VramCache.h"

namespace kept_picture_test {

namespace {

using ShaderTest::Image;

constexpr int kFrameWidth = 160;
constexpr int kFrameHeight = 120;
// As the picture is 48 wide and sits in the middle, the shift by -20 in the frame test still
// leaves the frame's centre covered.
constexpr int kPictureWidth = 48;
constexpr int kPictureHeight = 32;

// Ahead of every other member: the services and buffers below need the GPU.
struct Gpu {
    Gpu() { ObjectTest::d3d(); }
};

// The object: a still image, its output, then a blur and a colour correction.
struct Chain {
    // The filters stand behind the output in the list, at indices 2 and 3; the cases below insert,
    // swap and replace by these positions.
    Chain()
    {
        // The key tests never open this path, as they hand the source and the picture to the plan
        // directly. The frame tests replace it with a file they have written.
        input->file.path = L"/kept/picture.png";
        blur->range.setValueAt(3.0, 0);
        colour->brightness.setValueAt(120.0, 0);
        object->effects.list = {input, output, blur, colour};
    }

    // A context as the object task has it, with the chain built.
    Render::RenderVideoTargetObject context(bool frameBuffer = false)
    {
        Render::RenderVideoTargetObject result;
        result.object = object;
        // One entry, the object itself. The list is made anew for each context, so an object that
        // a test appends to it does not show up in a later context.
        result.chain = std::make_shared<Render::RenderVideoTargetObject::Chain>(1, object);
        result.frameBuffer = frameBuffer;
        return result;
    }

    std::shared_ptr<Effect::ImageLoad> input = std::make_shared<Effect::ImageLoad>();
    std::shared_ptr<Effect::VideoOutput> output = std::make_shared<Effect::VideoOutput>();
    std::shared_ptr<Effect::BokashiFilter> blur = std::make_shared<Effect::BokashiFilter>();
    std::shared_ptr<Effect::ColorFilter> colour = std::make_shared<Effect::ColorFilter>();
    std::shared_ptr<Edit::Object> object = std::make_shared<Edit::Object>(0, 0, 99);
};

class KeptPictureKey : public ::testing::Test {
protected:

    // Computes the plan without drawing anything. A new context is built for each call, so two
    // plans of one chain differ only by what was changed in the chain or passed in here.
    std::optional<Render::KeptPicture::Plan> planOf(Chain& chain, const std::shared_ptr<const void>& from,
                                                    const Media::ResourceBuffer& picture, bool frameBuffer = false)
    {
        auto context = chain.context(frameBuffer);
        return Render::KeptPicture::plan(context, from, picture);
    }

    Gpu gpu;
    System::Singleton<Effect::EffectService> effects;
    // Stands for the stored picture by its identity: behind a pointer to const void the number is
    // out of reach.
    std::shared_ptr<const void> source = std::make_shared<int>(1);
    Media::ResourceBuffer input{kPictureWidth, kPictureHeight};
};

TEST_F(KeptPictureKey, ChangesWithWhatThePictureIsComputedFrom)
{
    // Both sources are alive at the same time, so their addresses are bound to differ.
    const auto otherSource = std::make_shared<int>(2);
    // One column more, 49 by 32, is the smallest change of width that the key has to notice.
    Media::ResourceBuffer otherSize{kPictureWidth + 1, kPictureHeight};
    struct Case {
        const char* what;
        std::function<void(Chain&)> change;
        // Which input, source and frame-buffer flag the second plan sees.
        bool otherSource = false;
        bool otherSize = false;
        bool frameBuffer = false;
        // The last value of each row and the only one without a default, so rows spell out all
        // four. "Another picture size" reads false, true, false, false: the second plan sees the
        // other size, and the keys must differ.
        bool same;
    };
    // Position and transparency of the output leave the key alone, because they apply to the
    // finished picture when it is drawn. Writing 3.0 over 3.0 shows that the key follows values
    // and not the act of writing them.
    const std::vector<Case> cases = {
        {"nothing", [](Chain&) {}, false, false, false, true},
        {"the output's position", [](Chain& c) { c.output->x.setValueAt(50.0, 0); }, false, false, false, true},
        {"the output's transparency", [](Chain& c) { c.output->alpha.setValueAt(40.0, 0); }, false, false, false, true},
        {"the same value written again", [](Chain& c) { c.blur->range.setValueAt(3.0, 0); }, false, false, false, true},
        {"the blur's range", [](Chain& c) { c.blur->range.setValueAt(4.0, 0); }, false, false, false, false},
        {"the blur's aspect", [](Chain& c) { c.blur->aspect.setValueAt(-10.0, 0); }, false, false, false, false},
        {"the blur's fixed size", [](Chain& c) { c.blur->fixedSize.value = true; }, false, false, false, false},
        {"the colour's brightness", [](Chain& c) { c.colour->brightness.setValueAt(121.0, 0); }, false, false, false,
         false},
        {"the colour's saturate check", [](Chain& c) { c.colour->saturate.value = false; }, false, false, false,
         false},
        {"the colour switched off", [](Chain& c) { c.colour->disable = true; }, false, false, false, false},
        {"the filters swapped", [](Chain& c) { std::swap(c.object->effects.list[2], c.object->effects.list[3]); },
         false, false, false, false},
        {"another blur in the place of the first",
         [](Chain& c) {
             // The new blur has the same range as the old one, so only the identity of the effect
             // sets them apart. It is made while the old one still exists and therefore cannot get
             // its address.
             auto blur = std::make_shared<Effect::BokashiFilter>();
             blur->range.setValueAt(3.0, 0);
             c.object->effects.list[2] = blur;
             c.blur = blur;
         },
         false, false, false, false},
        {"another stored picture", [](Chain&) {}, true, false, false, false},
        {"another picture size", [](Chain&) {}, false, true, false, false},
        {"the frame-buffer flag", [](Chain&) {}, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new chain for each case keeps the changes from adding up. Both plans of a case use the
        // same chain, since other effect objects would change the key by themselves.
        Chain chain;
        const auto before = planOf(chain, source, input);
        ASSERT_TRUE(before);
        // With nothing moving, the run takes in both filters and ends at the colour correction.
        EXPECT_EQ(before->last, chain.colour.get());
        c.change(chain);
        // The cast gives both branches of the conditional one type; without it they would be a
        // pointer to int and one to const void.
        const auto after = planOf(chain, c.otherSource ? std::shared_ptr<const void>(otherSource) : source,
                                  c.otherSize ? otherSize : input, c.frameBuffer);
        ASSERT_TRUE(after);
        EXPECT_EQ(before->key == after->key, c.same);
        // The owner stays the same in every case, including those where the key changes.
        EXPECT_EQ(before->owner, after->owner);
    }
}

TEST_F(KeptPictureKey, TheRunEndsAtTheFirstFilterThatCanChangeWithTime)
{
    // Declared before the chains, whose tracks keep its address, so that it outlives each of them.
    Effect::LinearMove linear;
    struct Case {
        const char* what;
        std::function<void(Chain&)> change;
        // 0: no run; 1: the blur alone; 2: the blur and the colour.
        int run;
    };
    // In the moving cases only the movement is set and no second value is written: a track that
    // could change ends the run, whether or not its value does. A blur that is switched off does
    // not end it.
    const std::vector<Case> cases = {
        {"both still", [](Chain&) {}, 2},
        {"the colour's brightness moves",
         [&](Chain& c) { c.colour->brightness.setMovement(&linear, *c.object); }, 1},
        {"the blur's range moves",
         [&](Chain& c) { c.blur->range.setMovement(&linear, *c.object); }, 0},
        {"a filter of another kind first",
         [](Chain& c) {
             // Index 2 is just behind the input and the output, so the foreign filter comes before
             // the blur and no run can start.
             c.object->effects.list.insert(c.object->effects.list.begin() + 2, std::make_shared<Effect::BasicAlpha>());
         },
         0},
        {"a filter of another kind between",
         [](Chain& c) {
             // Index 3 lies between the blur and the colour correction, so the run keeps the blur
             // and stops there.
             c.object->effects.list.insert(c.object->effects.list.begin() + 3, std::make_shared<Effect::BasicAlpha>());
         },
         1},
        {"the blur switched off", [](Chain& c) { c.blur->disable = true; }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Chain chain;
        c.change(chain);
        const auto found = planOf(chain, source, input);
        // Asserted rather than expected, because the checks below read through the plan and need
        // it to be there.
        ASSERT_EQ(found.has_value(), c.run != 0);
        if (c.run == 1) {
            EXPECT_EQ(found->last, chain.blur.get());
        } else if (c.run == 2) {
            EXPECT_EQ(found->last, chain.colour.get());
        }
    }
}

TEST_F(KeptPictureKey, NoRunWithoutAStoredPictureOrFromAnotherInput)
{
    Chain chain;
    // A null source means there is no stored picture to tie the key to, and so no plan.
    EXPECT_FALSE(planOf(chain, nullptr, input));
    // A filter object's chain member after the object's own filters extends the run.
    auto below = std::make_shared<Edit::Object>(1, 0, 99);
    auto belowBlur = std::make_shared<Effect::BokashiFilter>();
    below->effects.list = {belowBlur};
    // The plan is called directly here, because planOf builds its own context and would not see
    // the object appended to the chain.
    auto context = chain.context();
    context.chain->push_back(below);
    const auto extended = Render::KeptPicture::plan(context, source, input);
    ASSERT_TRUE(extended);
    // The run crosses from one object to the next: it goes through blur and colour and ends at the
    // blur of the object below.
    EXPECT_EQ(extended->last, belowBlur.get());
    // The input itself must be the still image's copy.
    chain.object->effects.list[0] = std::make_shared<Effect::ColorFilter>();
    // The filters are unchanged and could still form a run; replacing the input alone is enough to
    // get no plan.
    EXPECT_FALSE(planOf(chain, source, input));
}

// Opaque, with detail along both axes so that a blur shows.
std::vector<std::uint8_t> pictureBgra(int shade)
{
    std::vector<std::uint8_t> bgra(std::size_t(kPictureWidth) * kPictureHeight * 4);
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            std::uint8_t* p = bgra.data() + (std::size_t(y) * kPictureWidth + x) * 4;
            // The checks have hard edges that a blur must soften. Pixel (5, 0) has 5 / 4 + 0 = 1,
            // an odd sum, and gets 230; pixel (5, 4) has 2 and gets the shade.
            p[0] = static_cast<std::uint8_t>(((x / 4) + (y / 4)) % 2 == 0 ? shade : 230);
            // Runs from 0 in the top row to 255 in the bottom one, as the divisor is the last
            // row's index.
            p[1] = static_cast<std::uint8_t>(y * 255 / (kPictureHeight - 1));
            p[2] = static_cast<std::uint8_t>(x * 255 / (kPictureWidth - 1));
            p[3] = 255;
        }
    }
    return bgra;
}

// Overwrites the file at the path, which lets a step put different contents under a name the
// caches already know.
void writePicture(const std::filesystem::path& path, int shade)
{
    const auto bgra = pictureBgra(shade);
    Media::ImageService::saveToFile(path, bgra.data(), kPictureWidth, kPictureHeight, kPictureWidth * 4,
                                    Media::ImageService::PixelFormat::Pbgra32, Media::ImageService::Container::Png,
                                    nullptr, nullptr);
}

// The image input reads through the media caches and the input service, as in the editor.
class KeptPictureFrames : public ::testing::Test {
public:
    KeptPictureFrames()
    {
        input.updateExtTypeList();
        Cache::mediaCacheHooks().readVideo = [this](const std::wstring& file, std::int32_t frame) {
            const auto opened = input.getInputFile(file, Plugin::InputService::Video);
            return opened ? opened->readVideo(frame) : nullptr;
        };
        auto& make = System::coreHooks();
        make.makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
        make.makeVramCache = [](Cache::ImageCache& image) { return std::make_shared<Cache::VramCache>(image); };
        // Has to follow the two cache hooks above, so that the service is made with them in place.
        caches.emplace();
        writePicture(path, 40);
        chain.input->file.path = path.wstring();
        // The filters' resources are made here because these tests really draw; the key tests only
        // compute plans and do without them.
        chain.blur->createResource();
        chain.colour->createResource();
        scene.width = kFrameWidth;
        scene.height = kFrameHeight;
    }
    ~KeptPictureFrames() override
    {
        // The caches go before the hooks they were made with, and readVideo is cleared because it
        // captures this fixture.
        caches.reset();
        Cache::mediaCacheHooks().readVideo = nullptr;
        System::coreHooks().makeImageCache = nullptr;
        System::coreHooks().makeVramCache = nullptr;
    }

    static Cache::CacheService& service() { return *System::Singleton<Cache::CacheService>::getInstance(); }
    static Cache::VramCache& vram() { return *service().getVramCache(); }

    // The frame the object's task draws at the frame number.
    Image draw(std::int32_t frame)
    {
        // Each drawing starts on a new target filled with the background colour, so nothing can
        // carry over from an earlier frame except through the caches.
        auto target = ObjectTest::frame(ShaderTest::blank(kFrameWidth, kFrameHeight, {0.1f, 0.2f, 0.3f, 1.0f}));
        auto context = chain.context();
        context.scene = &scene;
        context.frame = frame;
        context.time = frame;
        // Called after the frame and the time are set, as it brings the context's section times in
        // line with them; moving values would otherwise be read for the wrong moment.
        context.updateSectionTime();
        // The context gets a bare pointer, so the target stays owned here until its texels have
        // been read back.
        context.view.target = target.get();
        context.runChain();
        return ObjectTest::readBack(*target);
    }

    Gpu gpu;
    System::Singleton<Effect::EffectService> effects;
    Plugin::InputService input;
    // Held as an optional to put off making the service until the constructor has set the hooks.
    std::optional<System::Singleton<Cache::CacheService>> caches;
    const std::filesystem::path path = std::filesystem::path(std::getenv("HOME")) / "kept.png";
    Chain chain;
    Edit::Scene scene{5, 0};
};

// Draws each frame number twice, before and after emptying the VRAM cache, and compares the two.
// As the cache is emptied in every step, it holds only what the second drawing put there, so a
// reuse can come only from the state of the step just before.
TEST_F(KeptPictureFrames, KeptFramesEqualTheFramesFilteredAgain)
{
    Effect::LinearMove linear;
    struct Step {
        const char* what;
        std::function<void(KeptPictureFrames&)> change;
        bool reused;
    };
    // Going back to an earlier state is no reuse: after "the colour switched off" only that
    // picture is kept, so "the colour back on" has to filter anew. The step that turns the cache
    // off stands last, as no step turns it on again.
    const std::vector<Step> steps = {
        {"the first frame", [](KeptPictureFrames&) {}, false},
        {"nothing changed", [](KeptPictureFrames&) {}, true},
        {"the object moved and faded", [](KeptPictureFrames& t) {
             // Both values act when the picture is placed on the frame, after the filters, so the
             // kept picture still fits.
             t.chain.output->x.setValueAt(-20.0, 0);
             t.chain.output->alpha.setValueAt(30.0, 0);
         }, true},
        {"the blur's range", [](KeptPictureFrames& t) { t.chain.blur->range.setValueAt(5.0, 0); }, false},
        {"nothing changed again", [](KeptPictureFrames&) {}, true},
        {"the colour's hue", [](KeptPictureFrames& t) { t.chain.colour->hue.setValueAt(40.0, 0); }, false},
        {"the blur's fixed size", [](KeptPictureFrames& t) { t.chain.blur->fixedSize.value = true; }, false},
        {"the colour switched off", [](KeptPictureFrames& t) { t.chain.colour->disable = true; }, false},
        {"the colour back on", [](KeptPictureFrames& t) { t.chain.colour->disable = false; }, false},
        {"a filter of another kind after the run", [](KeptPictureFrames& t) {
             // This filter is not part of the run, which still ends at the colour correction. The
             // kept picture is reused and the new filter works on it afterwards.
             auto alpha = std::make_shared<Effect::BasicAlpha>();
             alpha->alpha.setValueAt(50.0, 0);
             t.chain.object->effects.list.push_back(alpha);
         }, true},
        {"the blur's aspect under it", [](KeptPictureFrames& t) { t.chain.blur->aspect.setValueAt(20.0, 0); }, false},
        {"the same again", [](KeptPictureFrames&) {}, true},
        {"an edit", [](KeptPictureFrames&) {
             // The chain does not change here; the call alone must make the kept picture unusable.
             Edit::Project project;
             Cache::removeStaleSceneRenders(project, nullptr);
         }, false},
        {"another file under the same name, the caches emptied", [](KeptPictureFrames& t) {
             // The name and the chain stay as they were, so the old picture must be dropped from
             // the image cache, the VRAM cache and the opened files before the new one can show.
             writePicture(t.path, 120);
             service().getImageCache()->clear();
             vram().clear();
             t.input.clearInputFileCache();
         }, false},
        {"the colour's brightness moves", [&](KeptPictureFrames& t) {
             // The run shrinks from both filters to the blur alone, so the picture kept by the
             // step before does not match. Values 80 and 160 are the two ends of the movement.
             t.chain.colour->brightness.setMovement(&linear, *t.chain.object);
             t.chain.colour->brightness.setValueAt(80.0, 0);
             t.chain.colour->brightness.setValueAt(160.0, 1);
         }, false},
        {"the blur's range moves", [&](KeptPictureFrames& t) {
             // With the first filter moving there is no run left, and nothing to keep.
             t.chain.blur->range.setMovement(&linear, *t.chain.object);
             t.chain.blur->range.setValueAt(2.0, 0);
             t.chain.blur->range.setValueAt(8.0, 1);
         }, false},
        {"the VRAM cache off", [](KeptPictureFrames&) { vram().setCacheSize(0); }, false},
    };
    std::int32_t frame = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(*this);
        // Taken after the change and before the first drawing, so the difference covers that
        // drawing alone.
        const std::uint64_t before = Render::KeptPicture::reuseCount();
        const Image kept = draw(frame);
        EXPECT_EQ(Render::KeptPicture::reuseCount() - before, step.reused ? 1u : 0u);
        // The same frame with nothing kept.
        vram().clear();
        // Uses the same frame number, so that moving values are equal in both drawings and a
        // difference can come only from the kept picture.
        const Image again = draw(frame);
        ASSERT_EQ(kept.width, again.width);
        ASSERT_EQ(kept.height, again.height);
        // An exact comparison with no tolerance: a kept picture must give the very texels that
        // filtering again gives.
        EXPECT_TRUE(kept.pixels == again.pixels);
        // The picture shows: the frames are not of the background alone.
        EXPECT_NE(kept.at(kFrameWidth / 2, kFrameHeight / 2), (ShaderTest::Pixel{0.1f, 0.2f, 0.3f, 1.0f}));
        // The frame number moves on with each step, so a reuse always comes from a picture kept at
        // another frame.
        frame += 7;
    }
}

}  // namespace

}  // namespace kept_picture_test

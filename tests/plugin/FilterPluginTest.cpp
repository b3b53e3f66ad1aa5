/*
 * Loads filter modules through FilterPluginService and follows values in both directions: the
 * module's item records become effect items, and before a call the items' values are written back
 * into those records. The test module notes the scene, object and track value of its last audio
 * and video call, and the tests read these notes through probe. Its Mode item selects what a call
 * does. The records belong to the plug-in and are shared by its effects, so writing them and
 * calling the module happen under one lock.
 */
#include "plugin/FilterPluginEffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "MessageOf.h"
#include "TestModules.h"
#include "core/ScopedHooks.h"
#include "core/Text.h"
#include "effect/EffectEvent.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemData.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/item/EffectItemText.h"
#include "media/AudioBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/ShaderTestSupport.h"
#include "plugin/PluginHandleList.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderVideoTargetObject.h"

namespace {

std::wstring filterModulePath(const std::string& name)
{
    return TestModules::path(name, ".vnf2");
}

// What the test module saw in its last call of a kind.
struct Seen {
    // The module's memory is read through this struct, so the order and types of the fields have
    // to match the module's own.
    SCENE_INFO scene;
    OBJECT_INFO object;
    double track;
    int calls;
};

template <class Result>
Result probe(const char* name)
{
    return TestModules::call<Result>(filterModulePath("testfilter"), name);
}

// The module's record of item i: its value at offset 16.
template <class T>
T recordValue(std::size_t i)
{
    T value;
    // TestItems is an array of pointers to records. The bytes are copied out because the address
    // is untyped, which keeps the read valid for any T used here.
    std::memcpy(&value, static_cast<const std::uint8_t*>(probe<void**>("TestItems")[i]) + 16, sizeof(T));
    return value;
}

// Follows the order of the module's item table, since the same index is used for the effect's
// items and for the module's records. A new entry has to go to the same place in both.
enum Item { Track, Check, Color, Mode, Text, String, File, Folder, Data, Group, Separator, Button };

class FilterPluginTest : public testing::Test {
protected:
    void SetUp() override
    {
        Effect::effectHooks().showError = [this](const std::wstring& text) { errors.push_back(text); };
        scene.videoRate = 30000;
        scene.videoScale = 1001;
        scene.audioRate = 44100;
        scene.width = 640;
        scene.height = 360;
    }

    std::shared_ptr<Plugin::FilterPlugin> load(const std::string& name)
    {
        return service.registerPlugin(filterModulePath(name));
    }

    // Each effect has item values of its own but shares the plug-in, and with it the records, with
    // other effects made from the same pointer.
    std::shared_ptr<Plugin::FilterPluginEffect> effectOf(const std::shared_ptr<Plugin::FilterPlugin>& plugin)
    {
        return std::make_shared<Plugin::FilterPluginEffect>(plugin, false);
    }

    // The module reads the mode during its next call. In these tests 0 passes the data on, 1 and 3
    // end without a result, 2 changes the picture's size, 4 faults and 5 inverts. The value stays
    // until it is set again.
    void setMode(Plugin::FilterPluginEffect& effect, std::int32_t mode)
    {
        Effect::EffectItem::to<Effect::EffectItemSelect>(*effect.items[Mode]).value = mode;
    }

    Render::RenderAudioTargetObject audioContext()
    {
        // Frame 12 is 2 frames into the object, which begins at 10, and the offset of 2940 samples
        // is twice the block of 1470. The section time is updated last, once object, frame and
        // time are in place.
        Render::RenderAudioTargetObject context;
        context.scene = &scene;
        context.object = object;
        context.sampleCount = 1470;
        context.offsetInObject = 2940;
        context.frame = 12;
        context.time = 12.0;
        context.updateSectionTime();
        return context;
    }

    Render::RenderVideoTargetObject videoContext()
    {
        Render::RenderVideoTargetObject context;
        context.scene = &scene;
        context.object = object;
        // 30 frames into the object, so the module should see a time of 30 x 1001 / 30000 = 1.001
        // s.
        context.frame = 40;
        context.time = 40.0;
        context.updateSectionTime();
        return context;
    }

    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    std::vector<std::wstring> errors;
    Plugin::FilterPluginService service{false};
    Edit::Scene scene{1, 0};
    // Both ends belong to the object: frames 10 to 109 are 100 frames.
    std::shared_ptr<Edit::Object> object = std::make_shared<Edit::Object>(0, 10, 109);
};

TEST_F(FilterPluginTest, RegistrationTakesKindMediaAndLabelFromTheFlag)
{
    const auto filter = load("testfilter");
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->name, L"Test Filter");
    EXPECT_EQ(filter->information, L"Test Filter 1.0");
    EXPECT_EQ(filter->kind, Effect::EffectKind::Filter);
    EXPECT_EQ(filter->media, Effect::EffectMedia::VideoAudio);
    EXPECT_EQ(filter->label, L"");
    const auto input = load("labelledfilter");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->kind, Effect::EffectKind::Input);
    EXPECT_EQ(input->media, Effect::EffectMedia::Video);
    EXPECT_EQ(input->label, L"テスト分類");
    EXPECT_TRUE(errors.empty());

    EXPECT_EQ(load("flagzerofilter"), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    // The refusal names the module beside the text.
    const std::wstring refusal = L"Failed to register filter plugin.\n\ninvalid filter plugin flag\n\n[Note]\nPlugin: ";
    EXPECT_EQ(errors[0].rfind(refusal, 0), 0u) << System::wideToUtf8(errors[0]);
    // The search starts behind the prefix, so the module's name has to follow "Plugin: " and end
    // its line.
    EXPECT_NE(errors[0].find(L"flagzerofilter.vnf2\n", refusal.size()), std::wstring::npos)
        << System::wideToUtf8(errors[0]);
    // The refused module leaves no entry behind, neither here nor in the rows below.
    EXPECT_EQ(service.getPluginList().size(), 2u);
    const auto rows = service.getModuleInfoList();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, L"Test Filter");
    EXPECT_EQ(rows[0].information, L"Test Filter 1.0");
    EXPECT_EQ(rows[0].typeLabel, L"フィルタプラグイン");
    EXPECT_EQ(rows[0].type, 8);

    const auto unknown = load("unknownitemfilter");
    ASSERT_NE(unknown, nullptr);
    // An unknown item type does not stop the registration; it fails when an effect is built, and
    // the message names effect, item and type.
    const std::string message = TestSupport::messageOf([&] { effectOf(unknown); });
    EXPECT_NE(message.find("invalid item type\n\n[Note]\nEffect: Test Filter\nItem: Strength\nType: slider"),
              std::string::npos)
        << message;
}

TEST_F(FilterPluginTest, RecordsBecomeItemsAndItemValuesReachTheRecords)
{
    const auto effect = effectOf(load("testfilter"));
    // The expected type codes, in the order of the Item enumeration.
    const std::uint8_t kinds[] = {1, 5, 10, 11, 7, 8, 9, 23, 21, 203, 204, 202};
    ASSERT_EQ(effect->items.size(), std::size(kinds));
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        EXPECT_EQ(effect->items[i]->typeCode, kinds[i]) << i;
    }
    using Effect::EffectItem;
    auto& track = EffectItem::to<Effect::EffectItemNumber>(*effect->items[Track]);
    EXPECT_EQ(track.getPointValueDouble(0), 100.0);
    auto& color = EffectItem::to<Effect::EffectItemColor>(*effect->items[Color]);
    EXPECT_EQ((color.red << 16) | (color.green << 8) | color.blue, 0x123456);
    auto& mode = EffectItem::to<Effect::EffectItemSelect>(*effect->items[Mode]);
    // A value listed twice keeps its first label.
    EXPECT_EQ(std::wstring(mode.listOwner->findName(0)), L"pass");
    EXPECT_EQ(EffectItem::to<Effect::EffectItemText>(*effect->items[Text]).text, L"こんにちは");
    auto& file = EffectItem::to<Effect::EffectItemFile>(*effect->items[File]);
    EXPECT_EQ(file.path, L"/media/a.png");
    auto& data = EffectItem::to<Effect::EffectItemData>(*effect->items[Data]);
    EXPECT_EQ(data.bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_TRUE(effect->items[Group]->hidden);

    // These changes touch the effect's items alone. The module's records keep their old values
    // until updateTableItems copies them.
    EffectItem::to<Effect::EffectItemCheck>(*effect->items[Check]).value = false;
    color.red = 0xAB;
    color.green = 0xCD;
    color.blue = 0xEF;
    mode.value = 3;
    // The first character lies outside the 16-bit range and needs two UTF-16 units, so the
    // record's text is three units long for two characters.
    EffectItem::to<Effect::EffectItemText>(*effect->items[Text]).text = L"𠮷x";
    data.bytes[0] = 9;
    {
        // The records are shared, so callMutex has to be held while they are written. The inner
        // block releases it before the checks.
        std::lock_guard lock(effect->plugin->callMutex);
        // The callback supplies the numbers, so the track's own value of 100 plays no part: 0.1
        // goes through float and arrives as about 0.10000000149.
        effect->updateTableItems([](const EffectItem&) { return 0.1; });
    }
    // A number reaches the plug-in at single precision.
    EXPECT_EQ(recordValue<double>(Track), double(0.1f));
    EXPECT_EQ(recordValue<bool>(Check), false);
    EXPECT_EQ(recordValue<std::int32_t>(Color), 0xABCDEF);
    EXPECT_EQ(recordValue<std::int32_t>(Mode), 3);
    // The address is kept for a comparison after the second update, which must not replace the
    // text when nothing has changed.
    const char16_t* text = recordValue<const char16_t*>(Text);
    EXPECT_EQ(Plugin::utf16ToWide(text), L"𠮷x");
    EXPECT_EQ(Plugin::utf16ToWide(recordValue<const char16_t*>(String)), L"abc");
    EXPECT_EQ(Plugin::utf16ToWide(recordValue<const char16_t*>(File)), L"/media/a.png");
    EXPECT_EQ(Plugin::utf16ToWide(recordValue<const char16_t*>(Folder)), L"/media");
    EXPECT_EQ(recordValue<const std::uint8_t*>(Data)[0], 9);
    {
        std::lock_guard lock(effect->plugin->callMutex);
        effect->updateTableItems([](const EffectItem&) { return 0.1; });
    }
    // An unchanged text keeps its copy.
    EXPECT_EQ(recordValue<const char16_t*>(Text), text);
}

TEST_F(FilterPluginTest, AudioCallsScaleTheBlockAndFillTheRecords)
{
    const auto effect = effectOf(load("testfilter"));
    // The track is a percentage: 50 turns 0.8 into 0.4 and -0.4 into -0.2.
    Effect::EffectItem::to<Effect::EffectItemNumber>(*effect->items[Track]).setValueAt(50.0, 0);
    auto context = audioContext();
    auto block = std::make_unique<Media::AudioBuffer>();
    block->resize(1000, 2);
    for (int i = 0; i < 1000; ++i) {
        block->getChannelData(0)[i] = 0.8f;
        block->getChannelData(1)[i] = -0.4f;
    }
    auto result = effect->filterAudio(context, std::move(block));
    ASSERT_NE(result, nullptr);
    EXPECT_FLOAT_EQ(result->getChannelData(0)[999], 0.4f);
    EXPECT_FLOAT_EQ(result->getChannelData(1)[0], -0.2f);

    // Copied by value, because the module overwrites its note on the next audio call.
    const Seen seen = *probe<const Seen*>("TestAudio");
    EXPECT_EQ(seen.track, 50.0);
    EXPECT_EQ(seen.scene.rate, 30000);
    EXPECT_EQ(seen.scene.scale, 1001);
    EXPECT_EQ(seen.scene.sample_rate, 44100);
    EXPECT_EQ(seen.object.id, std::int64_t(object->serial));
    EXPECT_EQ(seen.object.effect_id, std::int64_t(effect->serialId));
    // The count comes from the block passed in, 1000, and not from the context's 1470.
    EXPECT_EQ(seen.object.sample_num, 1000);
    EXPECT_EQ(seen.object.channel_num, 2);
    EXPECT_EQ(seen.object.sample_index, 2940);
    // round(44100 x 110 x 1001 / 30000) - round(44100 x 10 x 1001 / 30000), halves away from zero.
    const auto rounded = [](std::int64_t n, std::int64_t d) { return (2 * n + d) / (2 * d); };
    // Both ends are rounded before they are subtracted: 161861.7 becomes 161862 and 14714.7
    // becomes 14715, which leaves 147147. The LL suffix matters, as the first product is above 4.8
    // billion and does not fit 32 bits.
    EXPECT_EQ(seen.object.sample_total, rounded(44100LL * 110 * 1001, 30000) - rounded(44100LL * 10 * 1001, 30000));
    EXPECT_EQ(seen.object.frame, 2);
    EXPECT_EQ(seen.object.frame_total, 100);
    EXPECT_DOUBLE_EQ(seen.object.time_total, 100 * 1001 / 30000.0);

    // An object type reads silence before it writes: the context's block of silence.
    auto silent = effect->inputAudio(context);
    // No block is passed in this time, so the length checked next is the context's sample count.
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->sampleCount, 1470);
    EXPECT_EQ(silent->getChannelData(1)[1469], 0.0f);
    // A call that ends without a result gives null, not a block of silence.
    setMode(*effect, 1);
    EXPECT_EQ(effect->inputAudio(context), nullptr);
}

// The sound of an object may be separated only when the plug-in works on both; a dropped file
// is taken when the first file item's filter lists its extension.
TEST_F(FilterPluginTest, SeparationQueryAndDroppedFiles)
{
    const auto both = effectOf(load("testfilter"));
    const auto videoOnly = effectOf(load("labelledfilter"));
    // Index 0 is the one track that may be separated; index 1 gives 0 even for a plug-in that
    // handles both media.
    EXPECT_EQ(both->getAudioTrackInfo(0), 1);
    EXPECT_EQ(both->getAudioTrackInfo(1), 0);
    EXPECT_EQ(videoOnly->getAudioTrackInfo(0), 0);

    Effect::EffectEvent event;
    // The upper-case PNG shows that case is ignored. The pair is refused although its second file
    // is a png, an empty drop has nothing to take, and "/media/png" has no dot and so no
    // extension.
    const struct {
        std::vector<std::wstring> paths;
        bool accepted;
    } drops[] = {{{L"/media/b.PNG"}, true}, {{L"/media/b.jpg", L"/media/c.png"}, false}, {{}, false},
                 {{L"/media/png"}, false}};
    for (const auto& drop : drops) {
        EXPECT_EQ(both->acceptsFileExtension(event, drop.paths), drop.accepted)
            << (drop.paths.empty() ? std::string() : System::wideToUtf8(drop.paths.front()));
    }
}

TEST_F(FilterPluginTest, VideoCallsKeepReplaceOrDropTheImage)
{
    ShaderTest::shared();
    const auto effect = effectOf(load("testfilter"));
    auto context = videoContext();
    // true without write_image: an object type makes no picture.
    EXPECT_EQ(effect->inputVideo(context), nullptr);
    // Frame 40 of the scene is frame 30 of the object. The size is 0 because an object type starts
    // without a picture.
    Seen seen = *probe<const Seen*>("TestVideo");
    EXPECT_EQ(seen.object.frame, 30);
    EXPECT_EQ(seen.object.frame_total, 100);
    EXPECT_DOUBLE_EQ(seen.object.time, 30 * 1001 / 30000.0);
    EXPECT_EQ(seen.object.width, 0);
    EXPECT_EQ(seen.scene.width, 640);

    const auto picture = ShaderTest::made(3, 2, [](int x, int y) {
        return ShaderTest::Pixel{0.2f * float(x), 0.4f * float(y), 0.6f, 1.0f};
    });
    auto image = ShaderTest::upload(picture);
    // The address is noted before ownership moves into the call, to show that a picture the module
    // leaves alone comes back as the same buffer and not as a copy.
    Media::ResourceBuffer* kept = image.get();
    EXPECT_EQ(effect->filterVideo(context, std::move(image)).get(), kept);

    setMode(*effect, 5);
    // Alpha is 1 throughout, so each colour becomes 1 minus itself, 0.4 to 0.6 for instance. The
    // tolerance of 1.5 steps of 255 leaves room for rounding on the way in and out.
    auto inverted = effect->filterVideo(context, ShaderTest::upload(picture));
    ASSERT_NE(inverted, nullptr);
    const auto back = ShaderTest::readBack(*inverted);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(back.at(x, y)[c], 1.0f - picture.at(x, y)[c], 1.5f / 255.0f) << x << "," << y << "," << c;
            }
        }
    }

    setMode(*effect, 2);
    auto resized = effect->filterVideo(context, ShaderTest::upload(picture));
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->width, 4u);
    EXPECT_EQ(resized->height, 2u);
    seen = *probe<const Seen*>("TestVideo");
    // The picture came in 3 wide; the module's note holds the size after it wrote its own.
    EXPECT_EQ(seen.object.width, 4);
    EXPECT_EQ(seen.object.height, 2);

    // Both modes drop the picture that was passed in, so the caller gets null and not the
    // original.
    for (const std::int32_t mode : {1, 3}) {
        setMode(*effect, mode);
        EXPECT_EQ(effect->filterVideo(context, ShaderTest::upload(picture)), nullptr) << mode;
    }
}

// The sample filter inverts premultiplied colour within alpha: a half-transparent pixel stays a
// valid premultiplied one, its colour no brighter than its alpha, and alpha stays.
TEST_F(FilterPluginTest, TheSampleFilterInvertsColourWithinAlpha)
{
    ShaderTest::shared();
    // The path of the sample filter comes from a build definition, not from the test modules.
    const auto effect = effectOf(service.registerPlugin(std::filesystem::path(QV_SAMPLE_FILTER).wstring()));
    auto context = videoContext();
    // Opaque red, red at half alpha, grey at a quarter, and nothing at all; premultiplied.
    const ShaderTest::Pixel pixels[] = {
        {1.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.0f, 0.0f, 0.5f}, {0.125f, 0.125f, 0.125f, 0.25f}, {0, 0, 0, 0}};
    const auto picture = ShaderTest::made(4, 1, [&](int x, int) { return pixels[x]; });
    auto inverted = effect->filterVideo(context, ShaderTest::upload(picture));
    ASSERT_NE(inverted, nullptr);
    const auto back = ShaderTest::readBack(*inverted);
    for (int x = 0; x < 4; ++x) {
        const float alpha = pixels[x][3];
        // Alpha passes through unchanged, so half a step is allowed here against one and a half
        // for the colours.
        EXPECT_NEAR(back.at(x, 0)[3], alpha, 0.5f / 255.0f) << x;
        for (int c = 0; c < 3; ++c) {
            // Inverting within alpha is alpha minus colour: red at half alpha, 0.5 0 0, becomes 0
            // 0.5 0.5. Plain 1 minus colour would give 0.5 1 1, brighter than the alpha of 0.5.
            // The empty pixel stays 0.
            EXPECT_NEAR(back.at(x, 0)[c], alpha - pixels[x][c], 1.5f / 255.0f) << x << "," << c;
        }
    }
}

TEST_F(FilterPluginTest, FaultInAVideoCallNamesTheCallAndLeavesThePluginUsable)
{
    const auto effect = effectOf(load("testfilter"));
    auto context = videoContext();
    setMode(*effect, 4);
    const std::string message = TestSupport::messageOf([&] { effect->inputVideo(context); });
    EXPECT_NE(message.find("table.func_proc_video"), std::string::npos) << message;
    EXPECT_NE(message.find("testfilter.vnf2"), std::string::npos) << message;
    // Null is the normal answer in mode 0, as no picture is written. What counts is that the call
    // returns at all: a lock still held after the fault would block it here.
    setMode(*effect, 0);
    EXPECT_EQ(effect->inputVideo(context), nullptr);
}

// The item records are shared: a video and an audio call of one plug-in never
// run at once, so neither sees the other's values written under it.
TEST_F(FilterPluginTest, VideoAndAudioCallsOfOnePluginDoNotOverlap)
{
    // Two effects on one plug-in, with tracks of 100 and 25, write to the same records. That makes
    // a value from the wrong effect easy to spot.
    const auto plugin = load("testfilter");
    const auto video = effectOf(plugin);
    const auto audio = effectOf(plugin);
    Effect::EffectItem::to<Effect::EffectItemNumber>(*audio->items[Track]).setValueAt(25.0, 0);
    // Each thread builds its own context, so the plug-in is what they compete for. Sixty rounds
    // give the calls many chances to meet.
    std::thread other([&] {
        auto context = videoContext();
        for (int i = 0; i < 60; ++i) {
            video->inputVideo(context);
        }
    });
    auto context = audioContext();
    for (int i = 0; i < 60; ++i) {
        audio->inputAudio(context);
    }
    // The module's notes are read without a lock, so the other thread has to be finished first.
    other.join();
    EXPECT_EQ(probe<int>("TestOverlaps"), 0);
    // Had an audio call written its value under a video call, 25 could show up here instead of
    // 100.
    EXPECT_EQ(probe<const Seen*>("TestVideo")->track, 100.0);
    EXPECT_EQ(probe<const Seen*>("TestAudio")->track, 25.0);
}

}  // namespace

/*
 * Pins down what an effect gets from its base class when it overrides little: serial numbers,
 * clear flags, neutral answers, errors for operations it does not provide, and item-change events.
 * PlainFilter supplies the untouched defaults, RecordingFilter copies each event it is sent, and
 * Handles counts anchor creation and disturbs the render context so that the restoring can be
 * seen. Items declared as members enter the effect's items list on construction, which the copy
 * and conversion tests rely on. The table of media codes and the anchor pass are checked as well.
 */
#include "effect/AnchorEffectBase.h"
#include "effect/EffectBase.h"
#include "effect/EffectEvent.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemInteger.h"
#include "effect/item/EffectItemLayerRange.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"
#include "AnchorFrame.h"
#include "MessageOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace effect_base_test {

namespace {

using TestSupport::messageOf;

const wchar_t blurName[] = L"ぼかし";

// Raw pointers only, so keeping a record adds no reference and leaves the use count of the effect
// as it was.
struct Received {
    std::int32_t kind;
    Edit::UpdateSection* scope;
    Edit::Object* object;
    Effect::EffectBase* effect;
    void* argument;
};

// A filter that overrides nothing but create and the event hook.
class PlainFilter : public Effect::EffectBase {
public:
    PlainFilter() : EffectBase(blurName, Effect::EffectKind::Filter, Effect::EffectMedia::Video, L"基本効果") {}

    std::shared_ptr<EffectBase> create() override { return std::make_shared<PlainFilter>(); }

    // Both members register themselves in items, in declaration order: check is items[0] and size
    // is items[1]. Swapping them would break the tests that index the list.
    Effect::EffectItemCheck check{items, L"チェック", false, true};
    Effect::EffectItemInteger size{items, L"サイズ", 5, 0, 100, true};
};

class RecordingFilter : public PlainFilter {
public:
    bool onEffectEvent(Effect::EffectEvent& event) override
    {
        received.push_back({event.kind, event.scope, event.object, event.effect.get(), event.argument.pointer});
        // Counted while the event still holds its reference; after the call that reference is
        // gone.
        useCountInside = event.effect.use_count();
        return true;
    }

    std::vector<Received> received;
    long useCountInside = 0;
};

class Handles : public Effect::AnchorEffectBase {
public:
    Handles() : AnchorEffectBase(L"座標", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<Handles>(); }
    void createAnchors(Render::RenderVideoTargetObject& context, std::int32_t, std::int32_t) override
    {
        ++anchorsMade;
        // Changes the frame, time and section on purpose; anchorPass has to put the caller's
        // values back afterwards.
        context.frame = 500;
        context.time = 500.5;
        context.sectionTime.index = 3;
    }

    int anchorsMade = 0;
};

// Builds the full message, place line included, so a check also proves which operation raised.
std::string notImplement(const char* operation)
{
    return std::string("not implement.\n\n[Place]\nEffect::EffectBase::") + operation + "()";
}

// Stands in for objects of types the model only names here; the base never touches them.
template <class T>
T& placeholder()
{
    // One block per type T, alive for the whole run. Nothing is constructed in it, so it serves as
    // an address to pass, not as an object to use.
    alignas(64) static unsigned char storage[256];
    return *reinterpret_cast<T*>(storage);
}

TEST(EffectBaseTest, InstancesShareTheNameAndGetTheirOwnSerial)
{
    PlainFilter first;
    PlainFilter second;
    EXPECT_NE(first.serialId, second.serialId);
    // Serials grow with each construction, so a later effect has the larger one; an effect made by
    // create gets a new one as well.
    EXPECT_GT(second.serialId, first.serialId);
    EXPECT_EQ(first.name, second.name);
    EXPECT_EQ(first.name, blurName);

    const std::shared_ptr<Effect::EffectBase> copy = first.create();
    EXPECT_GT(copy->serialId, second.serialId);
    EXPECT_EQ(copy->name, first.name);
    ASSERT_EQ(copy->items.size(), 2u);
    // The copy must list its own members. If it held the pointers of first, edits through
    // copy->items would change first instead.
    EXPECT_NE(copy->items[0], first.items[0]);
    EXPECT_EQ(copy->items[0], &static_cast<PlainFilter&>(*copy).check);
    EXPECT_EQ(copy->items[1], &static_cast<PlainFilter&>(*copy).size);
}

TEST(EffectBaseTest, SerialsStayUniqueAcrossThreads)
{
    // Render workers create effects too (scripts), beside the interface thread.
    constexpr int perThread = 2000;
    // One list per thread, all made before the threads start, so no two threads write the same
    // vector and no list moves while its thread holds a reference.
    std::vector<std::vector<std::uint64_t>> serials(4);
    std::vector<std::thread> threads;
    for (auto& list : serials) {
        threads.emplace_back([&list] {
            PlainFilter prototype;
            for (int i = 0; i < perThread; ++i) {
                list.push_back(prototype.create()->serialId);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The set drops repeats: four threads of 2000 effects must leave 8000 entries, and one serial
    // given out twice would leave 7999.
    std::set<std::uint64_t> all;
    for (const auto& list : serials) {
        all.insert(list.begin(), list.end());
    }
    EXPECT_EQ(all.size(), 4u * perThread);
}

TEST(EffectBaseTest, StartsWithItsFlagsClear)
{
    PlainFilter effect;
    EXPECT_EQ(effect.kind, Effect::EffectKind::Filter);
    EXPECT_EQ(effect.media, Effect::EffectMedia::Video);
    EXPECT_EQ(effect.filterMedia, Effect::EffectMedia::Video);
    EXPECT_EQ(std::wstring(effect.category), L"基本効果");
    EXPECT_FALSE(effect.hide || effect.lock || effect.disable || effect.filterObject || effect.sceneChange ||
                 effect.extendedColor || effect.changed);
}

TEST(EffectBaseTest, OperationsATypeDoesNotProvideRaise)
{
    PlainFilter effect;
    Render::RenderVideoTargetObject video;
    Render::RenderAudioTargetObject& audio = placeholder<Render::RenderAudioTargetObject>();
    double time = 0.0;

    // Operations with buffers in and out are in EffectBaseBufferTest.
    const struct {
        const char* operation;
        std::function<void()> call;
    } cases[] = {
        {"getOutputView", [&] { effect.getOutputView(video); }},
        {"setOutputView", [&] { effect.setOutputView(Render::RenderVideoTargetObjectView{}); }},
        {"getLayerRange", [&] { effect.getLayerRange(); }},
        {"getWaveformPosition", [&] { effect.getWaveformPosition(video); }},
        {"getReferenceSceneTime", [&] { effect.getReferenceSceneTime(placeholder<Edit::Scene>(), 3, time); }},
        {"anchorEvent", [&] { effect.anchorEvent(placeholder<Anchor::AnchorItemParam>(), 0); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf(c.call), notImplement(c.operation));
    }
    (void)audio;
}

TEST(EffectBaseTest, OtherOperationsAnswerWithTheirDefaults)
{
    PlainFilter effect;
    Render::RenderVideoTargetObject video;
    Render::RenderAudioTargetObject& audio = placeholder<Render::RenderAudioTargetObject>();
    // These calls have no result to compare. They pass by returning, since an exception would fail
    // the test.
    effect.preInputVideo(video);
    effect.anchorPass(video, 1, 2);
    effect.controlVideo(video);
    effect.preInputAudio(audio);
    effect.controlAudio(audio);
    effect.updateItemVisibility();
    effect.createResource();
    effect.shareResource(effect);
    EXPECT_EQ(effect.getReferenceSceneIndex(), -1);
    EXPECT_EQ(effect.getSourceSize(), 0u);
    EXPECT_EQ(effect.getAudioTrackInfo(0), 0);
    EXPECT_EQ(effect.getAudioTrackInfo(1), 0);
    EXPECT_EQ(effect.getDefaultInputEffect(), nullptr);
    EXPECT_EQ(effect.getInputMovieEffect(), nullptr);
    EXPECT_EQ(effect.getWaveform(video), nullptr);
    EXPECT_FALSE(effect.usesReferenceScene(placeholder<Edit::Scene>()));
    EXPECT_EQ(effect.getDisplayName(), L"ぼかし");
    for (const std::int32_t kind : {1, 2, 3, 4, 5, 6, 7, 100}) {
        Effect::EffectEvent event;
        event.kind = kind;
        EXPECT_FALSE(effect.onEffectEvent(event)) << kind;
        EXPECT_FALSE(effect.acceptsFileExtension(event, {L"a.png"}));
    }
}

TEST(EffectBaseTest, NotifyItemChangeSendsKindOneOnlyWhenTheItemAsks)
{
    const auto effect = std::make_shared<RecordingFilter>();
    const std::shared_ptr<Effect::EffectBase> self = effect;
    Edit::Object object(1, 0, 99);
    // The object's address stands in for a scope; the test only checks that the same pointer
    // arrives.
    auto* scope = reinterpret_cast<Edit::UpdateSection*>(&object);

    // size has not asked for notice yet, so nothing may arrive.
    effect->notifyItemChange(scope, &object, self, effect->size);
    EXPECT_TRUE(effect->received.empty());

    effect->size.notifyChange = true;
    effect->notifyItemChange(scope, &object, self, effect->size);
    ASSERT_EQ(effect->received.size(), 1u);
    const Received& got = effect->received[0];
    EXPECT_EQ(got.kind, 1);
    EXPECT_EQ(got.scope, scope);
    EXPECT_EQ(got.object, &object);
    EXPECT_EQ(got.effect, effect.get());
    EXPECT_EQ(got.argument, &effect->size);
    // The record held one reference while it lived and released it.
    EXPECT_EQ(effect->useCountInside, 3);
    EXPECT_EQ(effect.use_count(), 2);
}

TEST(EffectBaseTest, ItemConversionChecksTheClass)
{
    PlainFilter effect;
    Effect::EffectItem& item = *effect.items[1];
    // items[1] is size, an integer item. Asking for its real class gives the same object, and
    // asking for another raises instead of returning a null pointer.
    EXPECT_EQ(&Effect::EffectItem::to<Effect::EffectItemInteger>(item), &effect.size);
    EXPECT_EQ(messageOf([&] { Effect::EffectItem::to<Effect::EffectItemCheck>(item); }),
              "invalid effect item type.\n\n[Place]\nEffect::EffectItem::to()");
    EXPECT_EQ(messageOf([&] { Effect::EffectItem::to<Effect::EffectItemLayerRange>(item); }),
              "invalid effect item type.\n\n[Place]\nEffect::EffectItem::to()");
    // A check item does not take a file path, so the setter ends in an error.
    EXPECT_EQ(messageOf([&] { effect.check.setFilePath(L"/tmp/a.png"); }),
              "not implement.\n\n[Place]\nEffect::EffectItem::setFilePath()");
}

TEST(EffectBaseTest, MediaCodesFit)
{
    // fits(x, y) for every pair of codes 0..5; rows are x, columns y.
    const bool table[6][6] = {
        {true, true, true, true, true, true},        // 0 fits everything
        {false, true, false, true, false, false},    // 1
        {false, false, true, true, false, false},    // 2
        {false, true, true, true, false, false},     // 3
        {false, false, false, false, true, false},   // 4
        {false, false, false, false, false, false},  // 5 fits nothing
    };
    // The relation is not symmetric, so both orders are visited: fits(0, 4) holds but fits(4, 0)
    // does not, and code 5 does not even fit itself.
    for (std::uint8_t x = 0; x < 6; ++x) {
        for (std::uint8_t y = 0; y < 6; ++y) {
            EXPECT_EQ(Effect::fits(x, y), table[x][y]) << int(x) << " " << int(y);
        }
    }
}

TEST(EffectBaseTest, ALockedAnchorEffectMakesNoAnchors)
{
    // A filter of the focused object in an edit-preview frame.
    auto effect = std::make_shared<Handles>();
    TestSupport::AnchorFrame frame({effect});
    Render::RenderVideoTargetObject& context = frame.context;
    // The second pass below makes anchors in the same frame, so the count staying at 0 here is due
    // to the lock.
    effect->lock = true;
    effect->anchorPass(context, 0, 0);
    EXPECT_EQ(effect->anchorsMade, 0);
    effect->lock = false;
    // Known values that differ from the 500, 500.5 and 3 written by createAnchors, so the checks
    // below show that they were restored.
    context.frame = 12;
    context.time = 12.25;
    context.sectionTime.index = 1;
    effect->anchorPass(context, 0, 0);
    EXPECT_EQ(effect->anchorsMade, 1);
    EXPECT_EQ(context.frame, 12);
    EXPECT_EQ(context.time, 12.25);
    EXPECT_EQ(context.sectionTime.index, 1);
    // Outside the edit preview nothing is collected.
    context.anchors = nullptr;
    effect->anchorPass(context, 0, 0);
    EXPECT_EQ(effect->anchorsMade, 1);
}

}  // namespace

}  // namespace effect_base_test

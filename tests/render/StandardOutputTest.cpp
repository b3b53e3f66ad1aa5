// The standard outputs' placement from their items, and how their sound is mixed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effect/object/MovieOutput.h"
#include "effect/object/VideoOutput.h"
#include "media/AudioBuffer.h"
#include "project/Object.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderVideoTargetObject.h"

namespace {

using View = Render::RenderVideoTargetObjectView;

// One case for getOutputView: items sets the output's items, context the incoming view, and want
// turns a copy of that view into the expected one, so a row states just what the output changes.
struct ViewRow {
    const char* name;
    std::function<void(Effect::VideoOutput&)> items;
    std::function<void(Render::RenderVideoTargetObject&)> context;
    std::function<void(View&)> want;
};

void still(Effect::EffectItemNumber& item, double value)
{
    item.setValueAt(value, 0);
}

// Compares position, rotation, scale, centre, alpha and blend; other parts of the view, such as
// layerMatrix, are not checked here.
void expectView(const View& got, const View& want, const std::string& what)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(got.position[i], want.position[i]) << what << " position " << i;
        EXPECT_FLOAT_EQ(got.rotation[i], want.rotation[i]) << what << " rotation " << i;
        EXPECT_FLOAT_EQ(got.scale[i], want.scale[i]) << what << " scale " << i;
        EXPECT_FLOAT_EQ(got.centre[i], want.centre[i]) << what << " centre " << i;
    }
    EXPECT_FLOAT_EQ(got.alpha, want.alpha) << what << " alpha";
    EXPECT_EQ(got.blend, want.blend) << what << " blend";
}

TEST(StandardOutput, OutputViewFromTheItems)
{
    // Generic, so that the one lambda fits all three function types of a row, whose parameters
    // differ.
    auto none = [](auto&) {};
    // Zoom, aspect and alpha are in percent. Aspect 50 takes half off x and -50 half off y, so the
    // sign picks the side that shrinks. Alpha 25 is a transparency: it leaves 0.75, which on a
    // context of 0.5 gives 0.375. Blend at its default keeps the context's mode.
    const ViewRow rows[] = {
        {"defaults", none, none, none},
        {"position, centre and rotation add",
         [](Effect::VideoOutput& e) {
             still(e.x, 10);
             still(e.y, -20);
             still(e.z, 30);
             still(e.centerX, 1);
             still(e.centerY, 2);
             still(e.centerZ, 3);
             still(e.rotationX, 45);
             still(e.rotationY, -90);
             // With the context's 10 this is expected as 380: angles add up without being wrapped
             // into one turn.
             still(e.rotationZ, 370);
         },
         [](Render::RenderVideoTargetObject& c) {
             c.view.position[0] = 5;
             c.view.rotation[2] = 10;
             c.view.centre[1] = -1;
         },
         [](View& v) {
             v.position[0] = 15;
             v.position[1] = -20;
             v.position[2] = 30;
             v.centre[0] = 1;
             v.centre[1] = 1;
             v.centre[2] = 3;
             v.rotation[0] = 45;
             v.rotation[1] = -90;
             v.rotation[2] = 380;
         }},
        {"position locked", [](Effect::VideoOutput& e) { still(e.x, 10); still(e.rotationZ, 5); },
         [](Render::RenderVideoTargetObject& c) {
             // The lock makes the item's x of 10 count for nothing, so the context's 7 stays; the
             // rotation item still applies.
             c.positionLocked = true;
             c.view.position[0] = 7;
         },
         [](View& v) {
             v.position[0] = 7;
             v.rotation[2] = 5;
         }},
        {"zoom scales every axis", [](Effect::VideoOutput& e) { still(e.zoom, 250); },
         [](Render::RenderVideoTargetObject& c) { c.view.scale[2] = 2; },
         [](View& v) {
             // 250 percent is a factor of 2.5 on the context's scale, so z, which came in as 2,
             // ends at 5.
             v.scale[0] = 2.5f;
             v.scale[1] = 2.5f;
             v.scale[2] = 5.0f;
         }},
        {"aspect 50 narrows x", [](Effect::VideoOutput& e) { still(e.aspect, 50); }, none,
         [](View& v) { v.scale[0] = 0.5f; }},
        {"aspect -50 flattens y", [](Effect::VideoOutput& e) { still(e.aspect, -50); }, none,
         [](View& v) { v.scale[1] = 0.5f; }},
        {"zoom and aspect", [](Effect::VideoOutput& e) { still(e.zoom, 200); still(e.aspect, 25); }, none,
         [](View& v) {
             // Zoom 200 gives 2 on all axes; aspect 25 then takes a quarter off x alone: 2 * 0.75
             // = 1.5.
             v.scale[0] = 1.5f;
             v.scale[1] = 2.0f;
             v.scale[2] = 2.0f;
         }},
        {"transparency multiplies", [](Effect::VideoOutput& e) { still(e.alpha, 25); },
         [](Render::RenderVideoTargetObject& c) { c.view.alpha = 0.5f; }, [](View& v) { v.alpha = 0.375f; }},
        {"transparency 100", [](Effect::VideoOutput& e) { still(e.alpha, 100); }, none, [](View& v) { v.alpha = 0; }},
        {"blend 3 kept under 通常", none, [](Render::RenderVideoTargetObject& c) { c.view.blend = 3; },
         [](View& v) { v.blend = 3; }},
        {"a blend mode replaces the view's", [](Effect::VideoOutput& e) { e.blend.value = 12; },
         [](Render::RenderVideoTargetObject& c) { c.view.blend = 21; }, [](View& v) { v.blend = 12; }},
    };
    for (const ViewRow& row : rows) {
        Effect::VideoOutput output;
        row.items(output);
        Render::RenderVideoTargetObject context;
        row.context(context);
        // want starts from the view the context brings in, while before is a second copy to show
        // that getOutputView leaves the context as it was.
        View want = context.view;
        View before = context.view;
        row.want(want);
        const View got = output.getOutputView(context);
        expectView(got, want, row.name);
        expectView(context.view, before, std::string(row.name) + " leaves the context");
    }
}

// A group control's gains, as the audio group control will give them.
class FakeAudioGroup : public Effect::EffectBase, public Render::AudioGroupGain {
public:
    FakeAudioGroup() : Effect::EffectBase(L"グループ制御(音声)", Effect::EffectKind::Control, Effect::EffectMedia::Audio)
    {
    }
    std::shared_ptr<Effect::EffectBase> create() override { return nullptr; }
};

TEST(StandardOutput, MixedSoundGains)
{
    // The want values are the gain on left and right; group gains of 1 and 1 mean that no group is
    // attached at all.
    struct Row {
        const char* name;
        double volume;
        double balance;
        float groupLeft;
        float groupRight;
        bool layerVolume;
        float wantLeft;
        float wantRight;
    };
    // Balance lowers the far side and leaves the near one: 25 gives 0.75 left and 1 right. The
    // gains multiply, so in the last row left is 0.5 volume * 0.5 group * 0.8 layer = 0.2, and
    // right is 0.5 volume * 0.5 balance * 2 group * 0.3 layer = 0.15.
    const Row rows[] = {
        {"plain", 100, 0, 1, 1, false, 1.0f, 1.0f},
        {"balance 100 silences the left", 100, 100, 1, 1, false, 0.0f, 1.0f},
        {"balance -100 silences the right", 100, -100, 1, 1, false, 1.0f, 0.0f},
        {"balance 25", 100, 25, 1, 1, false, 0.75f, 1.0f},
        {"volume 200 doubles", 200, 0, 1, 1, false, 2.0f, 2.0f},
        {"group gains", 100, 0, 0.5f, 0.25f, false, 0.5f, 0.25f},
        {"layer volume", 100, 0, 1, 1, true, 0.8f, 0.3f},
        {"everything", 50, -50, 0.5f, 2.0f, true, 0.2f, 0.15f},
    };
    for (const Row& row : rows) {
        Effect::MovieOutput output;
        still(output.volume, row.volume);
        still(output.balance, row.balance);
        Render::RenderAudioTargetObject context;
        if (row.groupLeft != 1 || row.groupRight != 1) {
            auto group = std::make_shared<FakeAudioGroup>();
            group->leftGain = row.groupLeft;
            group->rightGain = row.groupRight;
            // The gains sit on an effect inside the group object, so the output has to find them
            // through its effect list.
            context.group = std::make_shared<Edit::Object>(0, 0, 100);
            context.group->effects.list.push_back(group);
        }
        if (row.layerVolume) {
            context.layerVolume = std::make_shared<Media::Volume>(Media::Volume{0.8f, 0.3f});
        }
        Media::AudioBuffer mix;
        mix.resize(4, 2);
        mix.clear();
        // One sample already in the mix shows that the sound is added to it and does not replace
        // it.
        mix.getChannelData(0)[0] = 0.125f;
        auto source = std::make_unique<Media::AudioBuffer>();
        source->resize(4, 2);
        for (int i = 0; i < 4; ++i) {
            // Left and right differ in size and sign, so a channel mixed into the wrong side fails
            // the check.
            source->getChannelData(0)[i] = 1.0f;
            source->getChannelData(1)[i] = -0.5f;
        }
        output.outputAudio(context, mix, std::move(source));
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(mix.getChannelData(0)[i], (i == 0 ? 0.125f : 0.0f) + row.wantLeft) << row.name;
            EXPECT_FLOAT_EQ(mix.getChannelData(1)[i], -0.5f * row.wantRight) << row.name;
        }
    }
}

}  // namespace

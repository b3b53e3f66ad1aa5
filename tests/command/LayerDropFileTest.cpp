// A file dropped on a layer drop handler becomes an object through the real
// create command, inside one transaction and one undo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandHarness.h"
#include "core/ScopedHooks.h"
#include "effect/EffectHooks.h"
#include "plugin/LayerDropFile.h"
#include "project/UpdateSection.h"

using namespace std::string_literals;

namespace {

// An input that keeps the path of the file event it hears.
class DropInput : public Effect::EffectBase {
public:
    DropInput() : EffectBase(L"テスト投下", Effect::EffectKind::Input, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<DropInput>(); }
    bool onEffectEvent(Effect::EffectEvent& event) override
    {
        heard.push_back({event.kind, *static_cast<std::wstring*>(event.argument.pointer), event.scope != nullptr,
                         event.effect.get() == this});
        return true;
    }

    struct Heard {
        std::int32_t kind;
        std::wstring path;
        bool inTransaction;
        bool toItself;
    };
    static inline std::vector<Heard> heard;
};

class LayerDropFileCommandTest : public CommandTest::CommandHarness {
protected:
    LayerDropFileCommandTest()
    {
        catalog.service->registerEffect<DropInput>();
        DropInput::heard.clear();
        hooks->createObject = [](const wchar_t* effectName, std::int32_t layer, std::int32_t frame,
                                 std::function<void(Edit::Object&)> callback) {
            Edit::EditCommand::createObject(effectName, layer, frame, callback);
        };
        hooks->loadDroppedFile = &Edit::EditCommand::loadDroppedFile;
        hooks->canSeparateAudioObject = &Edit::EditCommand::canSeparateAudioObject;
        hooks->separateAudioObject = &Edit::EditCommand::separateAudioObject;
        drop.effectName = catalog.service->createEffect(L"テスト投下")->name;
    }

    void dropOnce(bool separate);

    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    Effect::LayerDropFile drop{L"テスト投下", L"ObjFile (*.obj)\0*.obj\0\0"s};
};

// run() also undoes and redoes the step: undo takes the dropped object away again.
void LayerDropFileCommandTest::dropOnce(bool separate)
{
    hooks->separateVideoAudio = [separate] { return separate; };
    const CommandTest::Result result = run("L1: 0-9", [this] { drop.fileDrop(L"/m/a.obj", 1, 5); });
    // Placed after the object at frame 5, with the length it asked for and the standard output.
    EXPECT_EQ(result.scene, "L1: 0-9, 10-" + std::to_string(10 + 800000 / scene().view.zoom.getValue()) +
                                " [テスト投下+標準描画] focus");
    EXPECT_EQ(result.steps, 1u);
    EXPECT_EQ(result.log, (std::vector<std::string>{
                              "INFO|Edit::EditCommand::createObject|create object [テスト投下] layer=1 frame=5"}));
    ASSERT_EQ(DropInput::heard.size(), 1u);
    EXPECT_EQ(DropInput::heard[0].kind, 2);
    EXPECT_EQ(DropInput::heard[0].path, L"/m/a.obj");
    EXPECT_TRUE(DropInput::heard[0].inTransaction);
    EXPECT_TRUE(DropInput::heard[0].toItself);
}

TEST_F(LayerDropFileCommandTest, DropMakesOneUndoableObjectThatHearsThePath)
{
    dropOnce(false);
}

// These inputs carry no sound, so the setting separates nothing.
TEST_F(LayerDropFileCommandTest, SeparateVideoAudioOnSeparatesNothing)
{
    dropOnce(true);
}

}  // namespace

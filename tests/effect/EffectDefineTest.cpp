/*
 * Exercises the registry entry of an effect: its stored label, order and hide flag, its defaults
 * file, the choice of an output for an input, and the edit commands it calls. The tests start the
 * service with sample effects, edit instances made by createEffect and pass them to the entry,
 * which writes a file named after the effect in the Default folder. Loading waits until a default
 * is asked for and then happens once, so the order of saves, file writes and loads matters. An
 * input's file has a second section for its output effect; an output's file is written but not
 * read back.
 */
#include "effect/EffectDefine.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "RegistryFixture.h"
#include "TestEffects.h"
#include "core/IniFile.h"
#include "project/Object.h"

namespace {

namespace EffectKind = Effect::EffectKind;
namespace EffectMedia = Effect::EffectMedia;

class EffectDefineTest : public RegistryFixture {
protected:
    // An input, its output, and stand-ins for the outputs that getOutputEffect names
    // while their built-in classes are not registered.
    Effect::EffectService& startWithSamples()
    {
        Effect::EffectService& service = start();
        add(service, L"入力", EffectKind::Input, EffectMedia::Video);
        add(service, L"出力", EffectKind::Output, EffectMedia::Video);
        add(service, L"フィルタ", EffectKind::Filter, EffectMedia::Video);
        // A name that createEffect already knows keeps its class, and no second registration is
        // tried. The fixture therefore works whether or not the built-in outputs are registered.
        for (const wchar_t* name : {L"映像再生", L"基本出力", L"標準描画", L"音声再生"}) {
            if (!service.createEffect(name)) {
                add(service, name, EffectKind::Output, EffectMedia::Video);
            }
        }
        if (!service.createEffect(L"フレームバッファ")) {
            add(service, L"フレームバッファ", EffectKind::Input, EffectMedia::Video);
        }
        return service;
    }

    static void add(Effect::EffectService& service, const wchar_t* name, std::uint8_t kind, std::uint8_t media)
    {
        RegistryTest::Shape shape;
        shape.name = name;
        shape.kind = kind;
        shape.media = media;
        // When it fails, ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(service.registerEffect<RegistryTest::Sample>(shape));
    }

    static RegistryTest::Sample& sample(Effect::EffectDefine& define)
    {
        return dynamic_cast<RegistryTest::Sample&>(*define.prototype);
    }

    std::string defaultsText(const wchar_t* name) const
    {
        return readText(data / "Default" / (System::wideToUtf8(name) + ".effect"));
    }
};

TEST_F(EffectDefineTest, AbsentSectionGivesDefaultsAndDestructionWritesAllThreeKeys)
{
    Effect::EffectService& service = startWithSamples();
    Effect::EffectDefine& define = service.findEffect(L"入力");
    EXPECT_FALSE(define.hadStoredSection());
    EXPECT_EQ(define.label, L"テスト分類");
    // 入力 is registered right before 出力, and orders follow that sequence, so they differ by one.
    EXPECT_EQ(define.order, service.findEffect(L"出力").order - 1);
    EXPECT_EQ(define.hide, 0);
    EXPECT_EQ(define.sectionName, "Effect.入力");
    // Copied now because define refers into the service, which stop ends.
    const int order = define.order;
    stop();

    System::IniFile store;
    // Read after stop, since the keys are written when the service goes.
    store.loadFile((data / "quelmo2.ini").wstring());
    auto section = store.getSection("Effect.入力");
    EXPECT_EQ(section.findValue("label").text, "テスト分類");
    EXPECT_EQ(section.findValue("order").text, std::to_string(order));
    EXPECT_EQ(section.findValue("hide").text, "0");
}

TEST_F(EffectDefineTest, PresetExcludeDefaultsToTheSystemSettings)
{
    // Written before the start so that the service finds it.
    writeText(install / "system.conf", "[PresetExclude]\r\n入力=強さ|色\r\n");
    Effect::EffectService& service = startWithSamples();
    EXPECT_EQ(service.findEffect(L"入力").presetExclude, L"強さ|色");
    EXPECT_EQ(service.findEffect(L"出力").presetExclude, L"");
}

TEST_F(EffectDefineTest, InputAndOutputDefaultsRoundTripThroughEffectZeroAndOne)
{
    Effect::EffectService& service = startWithSamples();
    Effect::EffectDefine& input = service.findEffect(L"入力");
    Effect::EffectDefine& output = service.findEffect(L"出力");

    auto edited = service.createEffect(L"入力");
    auto& editedSample = dynamic_cast<RegistryTest::Sample&>(*edited);
    editedSample.level.setValueAt(42.5, 0);
    editedSample.level.hidden = true;
    edited->disable = true;
    auto editedOutput = service.createEffect(L"出力");
    dynamic_cast<RegistryTest::Sample&>(*editedOutput).level.setValueAt(7.0, 0);

    input.saveDefaultParameter(*edited, editedOutput.get());
    const std::string text = defaultsText(L"入力");
    // effect.disable and 強さ.hide are written only when set: the output's section has neither. The
    // section numbers give the roles, Effect.0 for the effect itself and Effect.1 for its output.
    EXPECT_EQ(text, "[Effect.0]\r\neffect.name=入力\r\neffect.disable=1\r\n強さ=42.5\r\n強さ.hide=1\r\n"
                    "[Effect.1]\r\neffect.name=出力\r\n強さ=7.0\r\n");
    EXPECT_NE(messagesFrom("System::IniFile::Save::Save").size(), 0u);

    // Nothing is read until a default is asked for; then once.
    EXPECT_EQ(sample(input).level.getPointValue(0), 10.0f);
    // Asking for the output triggers the load, which is why the same prototype reads 42.5 on the
    // next line and still read 10 on the one before.
    EXPECT_EQ(input.getOutputEffect(), &output);
    EXPECT_EQ(sample(input).level.getPointValue(0), 42.5f);
    EXPECT_TRUE(sample(input).level.hidden);
    EXPECT_TRUE(input.prototype->disable);
    ASSERT_TRUE(input.defaultOutput);
    EXPECT_EQ(dynamic_cast<RegistryTest::Sample&>(*input.defaultOutput).level.getPointValue(0), 7.0f);

    // Changed behind the entry's back: its defaults are loaded already, so 99 is not picked up.
    writeText(data / "Default" / "入力.effect", "[Effect.0]\r\neffect.name=入力\r\n強さ=99\r\n");
    input.loadDefaultParameter();
    EXPECT_EQ(sample(input).level.getPointValue(0), 42.5f);

    // An effect that is not an output in that place: Effect.0 only.
    auto filter = service.createEffect(L"フィルタ");
    // A filter cannot fill the output place. The output loaded earlier must be dropped too, not
    // kept from the previous file.
    input.saveDefaultParameter(*edited, filter.get());
    EXPECT_EQ(defaultsText(L"入力").find("[Effect.1]"), std::string::npos);
    input.loadDefaultParameter();
    EXPECT_EQ(input.defaultOutput, nullptr);
    EXPECT_EQ(input.defaultOutputDefine, nullptr);

    // Another effect's values are never written under this name.
    input.saveDefaultParameter(*filter, nullptr);
    EXPECT_EQ(defaultsText(L"入力").find("フィルタ"), std::string::npos);

    // Reset deletes the file and restores the built-in values.
    input.resetDefaultParameter();
    EXPECT_FALSE(std::filesystem::exists(data / "Default" / "入力.effect"));
    EXPECT_EQ(sample(input).level.getPointValue(0), 10.0f);
    EXPECT_FALSE(sample(input).level.hidden);
}

TEST_F(EffectDefineTest, OutputDefaultsAreWrittenButNeverRead)
{
    Effect::EffectService& service = startWithSamples();
    Effect::EffectDefine& output = service.findEffect(L"出力");
    auto edited = service.createEffect(L"出力");
    dynamic_cast<RegistryTest::Sample&>(*edited).level.setValueAt(3.0, 0);
    output.saveDefaultParameter(*edited, nullptr);
    EXPECT_FALSE(defaultsText(L"出力").empty());
    output.loadDefaultParameter();
    EXPECT_EQ(sample(output).level.getPointValue(0), 10.0f);
}

TEST_F(EffectDefineTest, EffectOneWithoutANameRaisesAndIsNotReadAgain)
{
    Effect::EffectService& service = startWithSamples();
    Effect::EffectDefine& input = service.findEffect(L"入力");
    // Effect.0 is complete and comes first, so its 20 is already applied when the nameless
    // Effect.1 raises. The entry counts as loaded from then on, so the second call returns without
    // raising.
    writeText(data / "Default" / "入力.effect",
              "[Effect.0]\r\neffect.name=入力\r\n強さ=20\r\n[Effect.1]\r\n強さ=5\r\n");
    EXPECT_THROW(input.loadDefaultParameter(), std::runtime_error);
    EXPECT_TRUE(input.defaultsLoaded);
    EXPECT_EQ(sample(input).level.getPointValue(0), 20.0f);
    EXPECT_NO_THROW(input.loadDefaultParameter());
}

TEST_F(EffectDefineTest, OutputEffectFollowsTheInputMedia)
{
    Effect::EffectService& service = startWithSamples();
    add(service, L"音声入力", EffectKind::Input, EffectMedia::Audio);
    add(service, L"動画入力", EffectKind::Input, EffectMedia::VideoAudio);
    add(service, L"カメラ入力", EffectKind::Input, EffectMedia::Camera);
    // フレームバッファ is a case of its own: the plain video input 入力 gets 標準描画, while フレームバッファ gets 基本出力.
    EXPECT_EQ(service.findEffect(L"入力").getOutputEffect()->getName(), L"標準描画");
    EXPECT_EQ(service.findEffect(L"フレームバッファ").getOutputEffect()->getName(), L"基本出力");
    EXPECT_EQ(service.findEffect(L"音声入力").getOutputEffect()->getName(), L"音声再生");
    EXPECT_EQ(service.findEffect(L"動画入力").getOutputEffect()->getName(), L"映像再生");
    try {
        service.findEffect(L"カメラ入力").getOutputEffect();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // A camera input has no output to go with it. Both parts of the message are checked, the
        // reason and the service function named as the place.
        EXPECT_NE(std::string(e.what()).find("invalid input effect type."), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Effect::EffectService::getOutputEffect"), std::string::npos);
    }
}

TEST_F(EffectDefineTest, AFailedWriteLeavesTheOldDefaultsFileWhole)
{
    Effect::EffectService& service = startWithSamples();
    Effect::EffectDefine& input = service.findEffect(L"入力");
    // Leaves a complete file whose text must survive the failed save.
    input.saveDefaultParameter(*input.prototype, nullptr);
    const std::string old = defaultsText(L"入力");
    ASSERT_FALSE(old.empty());

    // Files may not grow beyond a few bytes: the new file's write fails part way.
    auto edited = service.createEffect(L"入力");
    dynamic_cast<RegistryTest::Sample&>(*edited).level.setValueAt(55.0, 0);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the size limit sends SIGXFSZ, which by default ends the process. With the
    // signal ignored, the write fails with an error that the save can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    rlimit small = saved;
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit covers every file the process writes, so the outcome is only noted here and
    // checked once the limit is lifted.
    bool raised = false;
    try {
        input.saveDefaultParameter(*edited, nullptr);
    } catch (const std::runtime_error&) {
        raised = true;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(raised);
    EXPECT_EQ(defaultsText(L"入力"), old);
    // A temporary file left behind by the failed save would raise the count to 2.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data / "Default")) {
        // Besides the palette the effect service writes there at its start.
        files += entry.is_regular_file() && entry.path().filename() != "default.palette" ? 1 : 0;
    }
    EXPECT_EQ(files, 1u);
}

TEST_F(EffectDefineTest, CreateObjectAndAddToObjectGoThroughTheEditCommands)
{
    std::vector<std::string> calls;
    auto& hooks = Effect::effectHooks();
    // Notes the command, then runs the callback on a short-lived object, from 30 to 40 for frame
    // 30, so that what the callback does comes next in calls.
    hooks.createObject = [&](const wchar_t* name, std::int32_t layer, std::int32_t frame,
                             std::function<void(Edit::Object&)> callback) {
        calls.push_back("create " + System::wideToUtf8(name) + " " + std::to_string(layer) + " "
                        + std::to_string(frame) + (callback ? " +callback" : ""));
        if (callback) {
            Edit::Object object(layer, frame, frame + 10);
            callback(object);
        }
    };
    hooks.addEffect = [&](Edit::Object&, const wchar_t* name) { calls.push_back("add " + System::wideToUtf8(name)); };
    hooks.setEffect = [&](const std::shared_ptr<Edit::Object>&, const wchar_t* name, Effect::EffectBase*, bool flag) {
        calls.push_back("set " + System::wideToUtf8(name) + (flag ? " 1" : " 0"));
    };
    Effect::EffectService& service = startWithSamples();
    RegistryTest::Shape shape;
    shape.name = L"単独可";
    // With this mark, createObject with true makes a フィルタオブジェクト and adds the effect through the
    // callback. Without it, as for フィルタ, the effect is created under its own name even with true.
    shape.filterObject = true;
    service.registerEffect<RegistryTest::Sample>(shape);

    service.findEffect(L"単独可").createObject(2, 30, true);
    service.findEffect(L"単独可").createObject(2, 30, false);
    service.findEffect(L"フィルタ").createObject(1, 5, true);
    service.findEffect(L"入力").addToObject(nullptr, nullptr, true);
    const std::vector<std::string> expected = {
        "create フィルタオブジェクト 2 30 +callback", "add 単独可", "create 単独可 2 30", "create フィルタ 1 5",
        "set 入力 1"};
    EXPECT_EQ(calls, expected);
}

}  // namespace

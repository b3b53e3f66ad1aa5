/*
 * Checks how movements, built-in effects and plug-in effects enter the service's registry, and
 * what the lookups answer afterwards. Movements and effects draw their order from one shared
 * counter, so many checks compare an order with the registration count taken earlier. Failed
 * registrations return nullptr and leave a message in the fixture's error list, while successful
 * ones leave a log line. Files and hooks that a start should see are set up before start().
 */
#include "effect/EffectService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "RegistryFixture.h"
#include "TestEffects.h"
#include "core/Text.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/movement/MovementBase.h"
#include "effect/movement/MovementLookup.h"
#include "effect/object/TimeControl.h"

namespace {

using Effect::EffectService;

// Listed in registration order: the index of a name is the order number it is expected to have.
const wchar_t* const kMovements[] = {
    L"移動無し", L"再生範囲", L"直線移動", L"直線移動(時間制御)", L"直線移動(回転)", L"補間移動",
    L"補間移動(時間制御)", L"補間移動(回転)", L"ランダム移動", L"瞬間移動", L"移動量指定",
};

class EffectRegistrationTest : public RegistryFixture {};

// Returns the message of a runtime_error, or an empty string when nothing was raised, so a missing
// error shows up as a failed search in the text. Exceptions of other types pass through and fail
// the test.
std::string raisedBy(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST_F(EffectRegistrationTest, MovementsTakeOrdersZeroToTenAndBuiltinsFollowWithLogLinesInOrder)
{
    EffectService& service = start();
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(service.findMovement(kMovements[i]).order, i) << System::wideToUtf8(kMovements[i]);
    }

    // The log: eleven movement lines, then one line per built-in in registration order.
    std::vector<std::string> logged;
    // Both sources go into one list, which preserves the order between movement and effect lines.
    for (const auto& line : log.lines) {
        if (line.source == "Effect::EffectService::registerMovement"
            || line.source == "Effect::EffectService::registerEffect") {
            EXPECT_EQ(line.type, &System::Log::INFO);
            logged.push_back(line.message);
        }
    }
    // Keeps the fixed indices 0 to 10 below within the list.
    ASSERT_GE(logged.size(), 14u);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(logged[i], "register movement [" + System::wideToUtf8(kMovements[i]) + "]");
    }
    std::vector<Effect::EffectMenuDefine*> effects = service.getEffectList();
    // Eleven movement lines plus one line per effect. The equality also keeps logged[11 + i] in
    // range.
    ASSERT_EQ(effects.size() + 11, logged.size());
    for (std::size_t i = 0; i < effects.size(); ++i) {
        // The counter runs on from the movements, which took 0 to 10, so the first effect has
        // order 11.
        EXPECT_EQ(effects[i]->order, static_cast<int>(11 + i));
        EXPECT_EQ(logged[11 + i], "register effect [" + System::wideToUtf8(effects[i]->getName()) + "]");
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(EffectRegistrationTest, DefaultMovementsAndTheTextPrototypeAreRecorded)
{
    // The recorded prototype is static, so this holds only if a service started earlier in the
    // same process has been stopped.
    EXPECT_EQ(EffectService::getTextPrototype(), nullptr);
    EffectService& service = start();
    // These checks compare addresses: the recorded pointers must be the registered objects
    // themselves, not equal copies.
    EXPECT_EQ(EffectService::getNoMove(), service.findMovement(L"移動無し").movement.get());
    EXPECT_EQ(EffectService::getLinearSpeedMove(), service.findMovement(L"直線移動(時間制御)").movement.get());
    EXPECT_EQ(EffectService::getMovieRangeMove(), service.findMovement(L"再生範囲").movement.get());
    EXPECT_EQ(EffectService::getTextPrototype(), service.findEffect(L"テキスト").prototype.get());
    // Items compare with the registered "移動無し", and find every registered mode by name.
    EXPECT_EQ(Effect::MovementLookup::getNoMove(), EffectService::getNoMove());
    EXPECT_EQ(Effect::MovementLookup::find(L"瞬間移動"), service.findMovement(L"瞬間移動").movement.get());

    stop();
    EXPECT_EQ(EffectService::getNoMove(), nullptr);
    EXPECT_EQ(EffectService::getTextPrototype(), nullptr);
    // The service's own pointer is gone after the stop, yet the lookup still answers with a
    // movement.
    EXPECT_NE(Effect::MovementLookup::getNoMove(), nullptr);
}

TEST_F(EffectRegistrationTest, TimeControlPositionMovesByTheTimeControlLineFromZeroToHundred)
{
    EffectService& service = start();
    // A cast to a reference throws when the prototype is of another class, so the test fails here
    // instead of going on with a null pointer.
    auto& prototype = dynamic_cast<Effect::TimeControl&>(*service.findEffect(L"時間制御(オブジェクト)").prototype);
    EXPECT_EQ(prototype.position.movement, service.findMovement(L"直線移動(時間制御)").movement.get());
    // The two points are read by index next, so the test must end here if there are fewer.
    ASSERT_EQ(prototype.position.points.size(), 2u);
    EXPECT_EQ(prototype.position.getPointValue(0), 0.0f);
    EXPECT_EQ(prototype.position.getPointValue(1), 100.0f);

    // A new instance has the built-in defaults; onRegister acts on the prototype only.
    auto fresh = std::dynamic_pointer_cast<Effect::TimeControl>(service.createEffect(L"時間制御(オブジェクト)"));
    ASSERT_TRUE(fresh);
    // The new instance is an object of its own with its own serial id, but it carries the same
    // effect name.
    EXPECT_NE(fresh->serialId, prototype.serialId);
    EXPECT_EQ(fresh->name, prototype.name);
}

TEST_F(EffectRegistrationTest, FailuresAndDuplicatesConsumeOrderNumbersAsTheyShould)
{
    EffectService& service = start();
    // The count is also the next number to be given. FailingResource uses up first, Sample gets
    // first + 1 and its duplicate uses up first + 2, which brings the count to first + 3.
    const int first = service.getRegistrationCount();

    // A constructor failure takes no number.
    EXPECT_EQ(service.registerEffect<RegistryTest::FailingConstructor>(), nullptr);
    EXPECT_EQ(service.getRegistrationCount(), first);
    ASSERT_EQ(errors.size(), 1u);
    // Here, and for the failing definition below, the brackets hold the class name. A duplicate is
    // reported under its effect name instead.
    EXPECT_EQ(errors[0], L"Failed to register effect. [RegistryTest::FailingConstructor]\n\nconstructor failed");

    // A definition failure takes one and leaves no entry.
    EXPECT_EQ(service.registerEffect<RegistryTest::FailingResource>(), nullptr);
    EXPECT_EQ(service.getRegistrationCount(), first + 1);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], L"Failed to register effect. [RegistryTest::FailingResource]\n\nresource failed");
    EXPECT_EQ(service.createEffect(L"NoResource"), nullptr);

    // The first registration of a name wins; the duplicate takes a number too.
    auto sample = service.registerEffect<RegistryTest::Sample>();
    ASSERT_TRUE(sample);
    EXPECT_EQ(service.findEffect(L"Sample").order, first + 1);
    EXPECT_EQ(service.registerEffect<RegistryTest::Sample>(), nullptr);
    EXPECT_EQ(service.getRegistrationCount(), first + 3);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[2], L"Failed to register effect. [Sample]\n\nDuplicate effects with the same key exist.");
    // The entry still holds the object from the first call, so the refused duplicate has replaced
    // nothing.
    EXPECT_EQ(service.findEffect(L"Sample").prototype, sample);

    // A built-in name stays with the built-in.
    Effect::EffectBase* text = service.findEffect(L"テキスト").prototype.get();
    RegistryTest::Shape shape;
    shape.name = L"テキスト";
    EXPECT_EQ(service.registerEffect<RegistryTest::Sample>(shape), nullptr);
    EXPECT_EQ(service.findEffect(L"テキスト").prototype.get(), text);

    // Movements follow the same rules with their own texts.
    EXPECT_EQ(service.registerMovement<RegistryTest::BrokenMove>(), nullptr);
    EXPECT_EQ(errors.back(), L"Failed to register movement. [RegistryTest::BrokenMove]\n\nno move");
    // Read anew because the attempts above have moved the counter since it was last checked.
    const int beforeMove = service.getRegistrationCount();
    EXPECT_EQ(service.registerMovement<RegistryTest::SampleMove>(L"移動無し"), nullptr);
    EXPECT_EQ(errors.back(), L"Failed to register movement. [移動無し]\n\nDuplicate movements with the same key exist.");
    EXPECT_EQ(service.getRegistrationCount(), beforeMove + 1);
    EXPECT_EQ(service.findMovement(L"移動無し").movement.get(), EffectService::getNoMove());
    EXPECT_TRUE(service.registerMovement<RegistryTest::SampleMove>());
    // The refused 移動無し used up beforeMove itself, so the next movement gets the number after it.
    EXPECT_EQ(service.findMovement(L"SampleMove").order, beforeMove + 1);

    // Each box was logged by the error path; only successful registrations logged a line.
    const auto registered = messagesFrom("Effect::EffectService::registerEffect");
    // Sample was offered twice, but the refused second attempt must not add a line.
    EXPECT_EQ(std::count(registered.begin(), registered.end(), "register effect [Sample]"), 1);
    EXPECT_EQ(std::count(registered.begin(), registered.end(), "register effect [NoResource]"), 0);
}

// The registry reads a class's operation table once, as a plug-in's table is read at load.
TEST_F(EffectRegistrationTest, ATableStatingAnOperationTwiceIsRefused)
{
    EffectService& service = start();
    const int first = service.getRegistrationCount();
    // The counter is static and keeps its value between tests, so it has to be cleared before the
    // attempt.
    RegistryTest::DoubledTable::resources = 0;
    EXPECT_EQ(service.registerEffect<RegistryTest::DoubledTable>(), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], L"Failed to register effect. [RegistryTest::DoubledTable]\n\noperation stated twice."
                         L"\n\n[Place]\nEffect::OperationTable::check()");
    // Still 0, so the table is refused before the class has made its resources.
    EXPECT_EQ(RegistryTest::DoubledTable::resources, 0);
    EXPECT_EQ(service.createEffect(L"Doubled"), nullptr);
    // Unlike a failing constructor, a refused table does use up an order number.
    EXPECT_EQ(service.getRegistrationCount(), first + 1);
}

TEST_F(EffectRegistrationTest, LookupsAnswerOrRaiseAsTheySay)
{
    // Three kinds of rename: an old name leading to a registered effect, one leading to a name
    // nobody registered, and one whose old name is itself registered. The file must be in place
    // before start().
    writeText(install / "effect.conf", "[OldScript]\r\n旧フィルタ=フィルタオブジェクト\r\n消えた=まだ無い\r\n"
                                       "テキスト=フィルタオブジェクト\r\n");
    EffectService& service = start();

    const std::string missing = raisedBy([&] { service.findEffect(L"無い効果"); });
    EXPECT_NE(missing.find("not found effect."), std::string::npos);
    EXPECT_NE(missing.find("無い効果"), std::string::npos);
    EXPECT_NE(missing.find("Effect::EffectService::findEffect"), std::string::npos);
    const std::string noMove = raisedBy([&] { service.findMovement(L"無い移動"); });
    EXPECT_NE(noMove.find("not found movement."), std::string::npos);
    EXPECT_NE(noMove.find("Effect::EffectService::findMovement"), std::string::npos);
    // createEffect() answers an unknown name with nullptr, where findEffect() raises an error.
    EXPECT_EQ(service.createEffect(L"無い効果"), nullptr);

    // Compares addresses, so the old name must lead to the very same entry and not to a copy.
    EXPECT_EQ(&service.findEffectByOldName(L"旧フィルタ"), &service.findEffect(L"フィルタオブジェクト"));
    // A registered name wins over its rename entry.
    EXPECT_EQ(&service.findEffectByOldName(L"テキスト"), &service.findEffect(L"テキスト"));
    // A rename to a name that is not registered reports the new name.
    const std::string renamed = raisedBy([&] { service.findEffectByOldName(L"消えた"); });
    EXPECT_NE(renamed.find("まだ無い"), std::string::npos);
    // A name without a rename entry comes back unchanged, whether or not such an effect exists.
    EXPECT_EQ(service.getNewEffectName(L"知らない"), L"知らない");
}

Effect::InputFileInfo fileInfo(bool video, bool audio, std::int32_t videoFrames)
{
    Effect::InputFileInfo info;
    info.video = video;
    info.audio = audio;
    info.videoFrameCount = videoFrames;
    return info;
}

TEST_F(EffectRegistrationTest, InputEffectNamesFollowTheStreamsOfTheFile)
{
    // The two optionals are what the hook returns when the file is opened for that stream; nullopt
    // stands for a stream that does not open. A null expected name means that no effect fits the
    // file.
    struct Case {
        const wchar_t* path;
        std::optional<Effect::InputFileInfo> video;
        std::optional<Effect::InputFileInfo> audio;
        const wchar_t* expected;
    };
    // With 300 frames the clip is a video. A single frame without sound makes an image, while a
    // single frame with sound counts as audio. A file that opens with neither stream gets no
    // effect. note.txt would open with both streams, but its extension is not accepted.
    const Case cases[] = {
        {L"/m/clip.avi", fileInfo(true, true, 300), std::nullopt, L"動画ファイル"},
        {L"/m/still.avi", fileInfo(true, false, 1), std::nullopt, L"画像ファイル"},
        {L"/m/one.avi", fileInfo(true, true, 1), std::nullopt, L"音声ファイル"},
        {L"/m/sound.avi", fileInfo(false, true, 0), std::nullopt, L"音声ファイル"},
        {L"/m/empty.avi", fileInfo(false, false, 0), std::nullopt, nullptr},
        // No video stream opened: the audio map is tried next.
        {L"/m/song.AVI", std::nullopt, fileInfo(false, true, 0), L"音声ファイル"},
        {L"/m/song.wav", std::nullopt, fileInfo(false, true, 0), L"音声ファイル"},
        {L"/m/broken.wav", std::nullopt, std::nullopt, nullptr},
        {L"/m/note.txt", fileInfo(true, true, 300), fileInfo(true, true, 300), nullptr},
    };
    EffectService& service = start();
    for (const Case& c : cases) {
        std::vector<int> asked;
        auto& hooks = Effect::effectHooks();
        // The comparison is with lower-case text only, so the row for song.AVI passes only if the
        // service lowers the extension before it asks.
        hooks.hasInputExtension = [](const std::wstring& extension, int stream) {
            return (stream == Effect::InputStream::Video && extension == L"avi")
                   || (stream == Effect::InputStream::Audio && (extension == L"avi" || extension == L"wav"));
        };
        // Captures the locals of this iteration by reference, so it is usable only within it and
        // is set again for each case.
        hooks.getInputFile = [&](const std::wstring&, int stream) {
            asked.push_back(stream);
            return stream == Effect::InputStream::Video ? c.video : c.audio;
        };
        const wchar_t* name = service.getInputEffectName(c.path);
        // A std::wstring must not be built from a null pointer, so null is turned into a marker
        // text on both sides.
        EXPECT_EQ(name == nullptr ? std::wstring(L"(null)") : std::wstring(name),
                  c.expected == nullptr ? std::wstring(L"(null)") : std::wstring(c.expected))
            << System::wideToUtf8(c.path);
        // This answer depends on the extension alone: broken.wav and empty.avi count as input
        // files although no effect name is found for them.
        EXPECT_EQ(service.isInputFile(c.path), std::wstring(c.path).find(L".txt") == std::wstring::npos);
    }
}

TEST_F(EffectRegistrationTest, FilterPluginsAreRegisteredWithTheirLabelsAfterTheScripts)
{
    RegistryTest::Shape input;
    input.name = L"PluginInput";
    input.kind = Effect::EffectKind::Input;
    RegistryTest::Shape filter;
    filter.name = L"PluginFilter";
    RegistryTest::Shape labelled;
    labelled.name = L"PluginLabelled";
    // Set before start(), which asks for the plug-ins. The shapes are captured by reference and so
    // have to outlive that call.
    Effect::effectHooks().filterPlugins = [&] {
        std::vector<Effect::FilterPluginEntry> entries;
        // The last entry repeats PluginFilter to provoke the duplicate error checked below.
        for (const auto& [shape, label] : {std::pair{input, L""}, std::pair{filter, L""}, std::pair{labelled, L"自作"},
                                           std::pair{filter, L""}}) {
            Effect::FilterPluginEntry entry;
            // The shape is copied into the closure, because the list the loop runs over no longer
            // exists when create() is called.
            entry.create = [shape = shape] { return std::make_shared<RegistryTest::Sample>(shape); };
            entry.typeName = "Plugin::FilterPluginEffect";
            entry.label = label;
            entry.kind = shape.kind;
            entries.push_back(entry);
        }
        return entries;
    };
    EffectService& service = start();
    // An empty label is filled in by kind: the Input plug-in gets the label for custom objects,
    // and PluginFilter, which keeps the shape's default kind, gets 加工. A label that is given stays
    // as it is.
    EXPECT_EQ(service.findEffect(L"PluginInput").label, L"カスタムオブジェクト");
    EXPECT_EQ(service.findEffect(L"PluginFilter").label, L"加工");
    EXPECT_EQ(service.findEffect(L"PluginLabelled").label, L"自作");
    EXPECT_EQ(service.findEffect(L"PluginLabelled").order, service.findEffect(L"PluginFilter").order + 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], L"Failed to register effect. [PluginFilter]\n\nDuplicate effects with the same key exist.");
    // The duplicate took the last number.
    EXPECT_EQ(service.getRegistrationCount(), service.findEffect(L"PluginLabelled").order + 2);
}

}  // namespace

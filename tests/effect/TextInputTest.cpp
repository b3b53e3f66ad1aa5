/*
 * Covers what a text object does beyond its name: running script blocks in the text, cutting the
 * picture for auto scroll, placing single parts, and reacting to edit events. The first three are
 * tested through static functions with plain values, and a recording runner takes the place of the
 * script engine. The event tests use a fixture with a real scene, object and undo history, and
 * send each event inside an update section. There the object's frame range, the undo steps, the
 * posted messages and the request to rebuild rows are what is checked.
 */
#include "RegistryFixture.h"

#include "core/LogCapture.h"
#include "effect/EffectEvent.h"
#include "effect/object/TextInput.h"
#include "media/Direct2DService.h"
#include "media/ShaderTestSupport.h"
#include "project/EditLock.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoHistory.h"
#include "project/undo/UndoService.h"
#include "render/RenderVideoTargetObject.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace {

using Effect::TextInput;
using Effect::TextScriptResult;

// A runner that records the code it is given and answers from a table by code.
struct RecordingRunner {
    // One entry for each call of the runner, holding all the blocks passed in that call.
    std::vector<std::vector<std::string>> calls;
    std::map<std::string, TextScriptResult> answers;

    // The returned function keeps a pointer to this object, so the recorder must outlive it.
    TextInput::BlockRunner runner()
    {
        return [this](const std::vector<std::string>& blocks) {
            calls.push_back(blocks);
            std::vector<TextScriptResult> results;
            for (const std::string& code : blocks) {
                const auto it = answers.find(code);
                // Code without an entry gives "?", so an unexpected block shows up in the expanded
                // text.
                results.push_back(it != answers.end() ? it->second : TextScriptResult{L"?", false, {}});
            }
            return results;
        };
    }
};

// All blocks of a text go to the runner in a single call, with identical ones listed once:
// "<?=1+2?>-<?=1+2?>" sends one "mes(1+2)" and uses its "3" in both places.
TEST(TextInputExpandTest, BlocksAreReplacedByWhatTheirCodeGaveOnce)
{
    const struct Row {
        const char* name;
        std::wstring text;
        std::vector<std::string> code;
        std::wstring expanded;
    } rows[] = {
        {"no block: the runner is not asked", L"plain <? text", {}, L"plain <? text"},
        {"the = form is a mes call", L"a<?=1+2?>b", {"mes(1+2)"}, L"a3b"},
        {"identical blocks take the first result", L"<?=1+2?>-<?=1+2?>", {"mes(1+2)"}, L"3-3"},
        {"two blocks in order", L"<?mes('x')?><?=1+2?>", {"mes('x')", "mes(1+2)"}, L"x3"},
        {"line breaks belong to the block", L"<?\nmes('x')\n?>!", {"\nmes('x')\n"}, L"x!"},
        {"a ?> inside a string ends the block", L"<?mes(\"a?>b\")?>", {"mes(\"a"}, L"?b\")?>"},
        {"the shortest block wins", L"<?=1+2?>?>", {"mes(1+2)"}, L"3?>"},
        {"no NUL inside a block", std::wstring(L"<?a\0b?><?=1+2?>", 15), {"mes(1+2)"},
         std::wstring(L"<?a\0b?>3", 8)},
        {"an open block over a long text", L"<?" + std::wstring(200000, L'x') + L"?", {},
         L"<?" + std::wstring(200000, L'x') + L"?"},
    };
    // The row with a string shows how plain the search is: the first ?> ends the block, the runner
    // gets mes("a and answers "?", and b")?> stays as text. The row with a NUL needs an explicit
    // length, since a wide literal alone would stop at that character.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingRunner run;
        run.answers["mes(1+2)"] = {L"3", false, {}};
        run.answers["mes('x')"] = {L"x", false, {}};
        run.answers["\nmes('x')\n"] = {L"x", false, {}};
        LogCapture log;
        EXPECT_EQ(TextInput::expandText(row.text, run.runner()), row.expanded);
        // An empty code list means the runner must not be called at all, not even with no blocks.
        if (row.code.empty()) {
            EXPECT_TRUE(run.calls.empty());
        } else {
            ASSERT_EQ(run.calls.size(), 1u);
            EXPECT_EQ(run.calls[0], row.code);
        }
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST(TextInputExpandTest, AFailingBlockIsLoggedAndAddsNothing)
{
    RecordingRunner run;
    // The text of a failed result must be dropped, so "ignored" may not appear between the
    // brackets.
    run.answers["boom()"] = {L"ignored", true, "attempt to call global 'boom'"};
    run.answers["mes(1)"] = {L"1", false, {}};
    LogCapture log;
    // The failure does not stop the expansion: the first pair of brackets stays empty and the
    // second block still gives 1.
    EXPECT_EQ(TextInput::expandText(L"[<?boom()?>][<?=1?>]", run.runner()), L"[][1]");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].source, "Effect::TextInput::expandScript");
    EXPECT_EQ(log.lines[0].message, "script exception: attempt to call global 'boom'");

    // No engine at all: every block fails alone and the rest of the text stays.
    LogCapture none;
    // An empty function is a valid argument; the block is then logged as failed and removed.
    EXPECT_EQ(TextInput::expandText(L"a<?=1?>b", TextInput::BlockRunner{}), L"ab");
    ASSERT_EQ(none.lines.size(), 1u);
    EXPECT_EQ(none.lines[0].message, "script exception: no script engine");
}

TEST(TextInputScrollTest, AutoScrollCutsFromWhereTheTextBegins)
{
    using Region = TextInput::Region;
    const struct Row {
        const char* name;
        std::int32_t width, height;
        bool vertical, several;
        double u, d;
        Region kept;
    } rows[] = {
        {"one line halfway: 100 of 200 columns gone from the left", 200, 40, false, false, 1.0, 2.0, {100, 0, 100, 40}},
        {"one line at the start: whole", 200, 40, false, false, 0.0, 2.0, {0, 0, 200, 40}},
        {"vertical text keeps its left part", 200, 40, true, false, 0.5, 2.0, {0, 0, 150, 40}},
        {"vertical with several lines still cuts columns", 200, 40, true, true, 0.5, 2.0, {0, 0, 150, 40}},
        {"several lines lose rows at the top", 200, 40, false, true, 1.0, 4.0, {0, 10, 200, 30}},
        {"a quarter column rounds", 10, 40, false, false, 0.125, 1.0, {1, 0, 9, 40}},
        {"the cut reaching the width empties it", 200, 40, false, false, 2.0, 2.0, {0, 0, 0, 0}},
        {"the cut reaching the height empties it", 200, 40, false, true, 3.0, 2.0, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The cut is u / d of the width, or of the height for several lines of horizontal text.
        // For 200 columns, 1.0 / 2.0 removes 100 from the left; vertical text with 0.5 / 2.0 loses
        // 50 on the right and keeps 150. With 10 columns the cut of 1.25 is rounded to 1, which
        // leaves 9. A cut as large as the side or larger gives an all-zero region, not a negative
        // size.
        const Region got = TextInput::scrollRegion(row.width, row.height, row.vertical, row.several, row.u, row.d);
        EXPECT_EQ(got.x, row.kept.x);
        EXPECT_EQ(got.y, row.kept.y);
        EXPECT_EQ(got.width, row.kept.width);
        EXPECT_EQ(got.height, row.kept.height);
    }
}

// The alignment decides how much of the 100 by 40 block is taken off the part's position: nothing
// for 0, half of both sides for 4, all of both for 8, and the width alone for 9.
TEST(TextInputPartsTest, APartIsPlacedFromTheBlocksCornerWithItsDelay)
{
    Media::TextDraw::PartsObject part;
    part.index = 3;
    part.time = 0.5f;
    part.x = 10.0f;
    part.y = 20.0f;
    part.z = 5.0f;
    part.scaleW = 2.0f;
    part.scaleH = 0.5f;
    part.rotation = 30.0f;
    part.cellWidth = 8;
    part.cellHeight = 16;
    const struct Row {
        const char* name;
        std::int32_t alignment;
        float x, y;
    } rows[] = {
        {"left top: the corner is the position", 0, 10.0f, 20.0f},
        {"centre middle", 4, 10.0f - 50.0f, 20.0f - 20.0f},
        {"right bottom", 8, 10.0f - 100.0f, 20.0f - 40.0f},
        {"vertical right top", 9, 10.0f - 100.0f, 20.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Render::RenderVideoTargetObject context;
        // The view starts with values of its own, to show which ones placePart combines with the
        // part's and which it replaces.
        context.view.position[0] = 1.0f;
        context.view.scale[0] = 1.5f;
        context.view.rotation[2] = 10.0f;
        context.view.centre[0] = 33.0f;
        TextInput::PartFrame frame;
        frame.width = 100.0;
        frame.height = 40.0;
        frame.alignment = row.alignment;
        // Rate and scale form a fraction: 30000 / 1001 is about 29.97 frames a second.
        frame.rate = 30000.0;
        frame.scale = 1001.0;
        TextInput::placePart(context, part, frame);
        EXPECT_EQ(context.instanceIndex, 3);
        // 0.5 s at 29.97 fps is 14.985 frames: 14.
        EXPECT_EQ(context.startOffset, 14);
        // Position and rotation are added and scale is multiplied: 1.5 * 2.0 gives 3.0, and 10 +
        // 30 degrees give 40. The centre is not combined but set to 0. For alignment 4, x ends at
        // 1 + 10 - 50 = -39.
        EXPECT_FLOAT_EQ(context.view.position[0], 1.0f + row.x);
        EXPECT_FLOAT_EQ(context.view.position[1], row.y);
        EXPECT_FLOAT_EQ(context.view.position[2], 5.0f);
        EXPECT_FLOAT_EQ(context.view.scale[0], 3.0f);
        EXPECT_FLOAT_EQ(context.view.scale[1], 0.5f);
        EXPECT_FLOAT_EQ(context.view.rotation[2], 40.0f);
        EXPECT_FLOAT_EQ(context.view.centre[0], 0.0f);
    }
}

TEST(TextInputPartsTest, OnThePathAPartTakesThePositionAndDirectionAtItsDistance)
{
    Media::TextDraw::PartsObject part;
    part.x = 25.0f;
    part.y = 30.0f;
    part.cellWidth = 10;
    part.cellHeight = 10;
    const struct Row {
        const char* name;
        std::int32_t alignment;
        std::array<double, 2> direction;
        float x, y, rotation;
    } rows[] = {
        // a = 25 of L = 100: a quarter along; the offset across (y 30 from the top corner) stays below.
        {"horizontal along x", 0, {400.0, 0.0}, 100.0f, 30.0f, 0.0f},
        // Turned by 90 degrees, the offset across the line points to -x.
        {"horizontal along y", 0, {0.0, 400.0}, -30.0f, 100.0f, 90.0f},
        // b = 30 of L = 40 down the column; the offset across (x 25 - 100) is turned with it.
        {"vertical down y: upright", 9, {0.0, 400.0}, -75.0f, 300.0f, 0.0f},
    };
    // In the second row the path point is (0, 100). The offset across the line, (0, 30), turned by
    // 90 degrees becomes (-30, 0), so the part lands at (-30, 100). Vertical text measures its
    // distance by y instead: 30 / 40 of 400 gives 300.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Render::RenderVideoTargetObject context;
        TextInput::PartFrame frame;
        frame.width = 100.0;
        frame.height = 40.0;
        frame.alignment = row.alignment;
        frame.onPath = true;
        // A straight path from the origin, so the expected point is simply the direction times the
        // fraction.
        frame.pathPosition = [&](double fraction) -> std::array<double, 2> {
            return {row.direction[0] * fraction, row.direction[1] * fraction};
        };
        TextInput::placePart(context, part, frame);
        EXPECT_NEAR(context.view.position[0], row.x, 1e-3);
        EXPECT_NEAR(context.view.position[1], row.y, 1e-3);
        EXPECT_NEAR(context.view.rotation[2], row.rotation, 1e-3);
    }
    // Past the end the position is held at the path's end; a path that stands still turns nothing.
    Render::RenderVideoTargetObject context;
    TextInput::PartFrame frame;
    frame.width = 10.0;
    frame.height = 40.0;
    frame.onPath = true;
    // The part's x of 25 over a width of 10 would be a fraction of 2.5. Held at 1, the path gives
    // (8, 7), and the offset of 30 across it leads to (8, 37).
    frame.pathPosition = [](double fraction) -> std::array<double, 2> { return {fraction * 8.0, 7.0}; };
    TextInput::placePart(context, part, frame);
    EXPECT_NEAR(context.view.position[0], 8.0, 1e-3);
    EXPECT_NEAR(context.view.position[1], 37.0, 1e-3);
    EXPECT_NEAR(context.view.rotation[2], 0.0, 1e-3);
}

// The length follows the time the text needs to appear, through the edit's own steps.
class TextInputLengthTest : public RegistryFixture {
protected:
    // The order matters: start() has to run before the undo service is made, and the history is
    // attached before the object is created.
    void SetUp() override
    {
        RegistryFixture::SetUp();
        ShaderTest::shared();
        start();
        // After the settings: the undo service reads its limit from them.
        undo.emplace();
        scene = std::make_shared<Edit::Scene>(0, 0);
        scene->videoRate = 30;
        scene->videoScale = 1;
        undo->getInstance()->setHistory(&history);
        // The object covers frames 10 to 109 on layer 0, both ends included, so it starts 100
        // frames long.
        const std::size_t at = scene->layers.createObject(L"テキスト", 0, 10, 109);
        object = scene->layers.findEntry(0)->objects.at(at);
        effect = object->effects.list.front();
        // A borrowed pointer into effect, which keeps the object alive. It is null if the first
        // effect is of another type, so the tests check it before use.
        text = dynamic_cast<TextInput*>(effect.get());
    }

    void TearDown() override
    {
        // The history is detached while the service still exists; after reset() there is nothing
        // left to call it on.
        undo->getInstance()->setHistory(nullptr);
        undo.reset();
        RegistryFixture::TearDown();
    }

    // Sends one event in its own update section and returns whether the effect took it. The
    // section is closed by the time the caller checks the result. The argument depends on the
    // kind: the changed item for 1, a std::wstring path for 2, and null for 4 and 5 in these
    // tests.
    bool send(std::int32_t kind, void* argument)
    {
        Edit::UpdateSection section(scene, lock);
        Effect::EffectEvent event;
        event.kind = kind;
        event.scope = &section;
        event.object = object.get();
        event.effect = effect;
        event.argument.pointer = argument;
        return effect->onEffectEvent(event);
    }

    // Declared first, so it is destroyed last, after the scene and the effect.
    System::Singleton<Media::Direct2DService> direct2D;
    std::optional<System::Singleton<Undo::UndoService>> undo;
    Undo::UndoHistory history;
    Edit::EditLock lock;
    std::shared_ptr<Edit::Scene> scene;
    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<Effect::EffectBase> effect;
    TextInput* text = nullptr;
};

TEST_F(TextInputLengthTest, KindsOneFourAndFiveFitTheLengthWithAnUndoRecordOnlyForOne)
{
    ASSERT_NE(text, nullptr);
    text->text.text = L"abcdefghij";
    text->speed.setValueAt(10.0, 0);
    // Off: nothing changes.
    EXPECT_TRUE(send(1, &text->text));
    // The event was taken although nothing had to change; the refused cases at the end of this
    // test return false instead.
    EXPECT_EQ(object->frame.end, 109);
    EXPECT_TRUE(history.steps.empty());

    text->fitToText.value = true;
    const double seconds = text->getDisplayTime();
    // Makes sure the fitted length is well above a single frame, so the checks on the range mean
    // something.
    ASSERT_GT(seconds, 0.5);
    // Whole frames at 30 a second, rounded down. The tiny addition keeps a product that falls just
    // below a whole number from losing a frame.
    const auto frames = static_cast<std::int32_t>(std::trunc(seconds * 30.0 + 1e-9));
    EXPECT_TRUE(send(1, &text->fitToText));
    EXPECT_EQ(object->frame.start, 10);
    // The end frame belongs to the object, hence the - 1: 30 frames from 10 would end at 39.
    EXPECT_EQ(object->frame.end, 10 + frames - 1);
    EXPECT_EQ(history.steps.size(), 1u);

    // The left edge moved: the end is kept; no record of its own.
    object->frame.start = 0;
    object->frame.end = 200;
    EXPECT_TRUE(send(4, nullptr));
    EXPECT_EQ(object->frame.end, 200);
    // Kind 4 moves the start instead: with 30 frames and the end at 200, the start would be 171.
    EXPECT_EQ(object->frame.start, 200 - frames + 1);
    object->frame.start = 0;
    EXPECT_TRUE(send(5, nullptr));
    EXPECT_EQ(object->frame.start, 0);
    // Kind 5 holds the start and moves the end, the opposite of kind 4.
    EXPECT_EQ(object->frame.end, frames - 1);
    // Still the single step from kind 1; the two edge events added none.
    EXPECT_EQ(history.steps.size(), 1u);

    // Speed 0 shows everything at once: the length stays. So does a moving speed or a section point.
    text->speed.setValueAt(0.0, 0);
    object->frame.end = 50;
    EXPECT_FALSE(send(5, nullptr));
    text->speed.setValueAt(10.0, 0);
    text->speed.movement = ServiceHolder::getInstance()->findMovement(L"直線移動").movement.get();
    EXPECT_FALSE(send(5, nullptr));
    // Cleared again so that the next refusal can come from the section point alone.
    text->speed.movement = nullptr;
    object->frame.sectionOffsets.push_back(10);
    EXPECT_FALSE(send(5, nullptr));
    // One check for all three refusals: the end set before the first of them has not moved.
    EXPECT_EQ(object->frame.end, 50);
}

TEST_F(TextInputLengthTest, ADroppedTextFileIsLoadedAndAFolderIsRefused)
{
    ASSERT_NE(text, nullptr);
    std::vector<std::wstring> footer;
    // The function writes to a local vector, so it is removed from the global hooks at the end of
    // the test.
    Effect::effectHooks().postStatusMessage = [&](const std::wstring& message) { footer.push_back(message); };
    // "こんにちは" in CP932.
    const std::filesystem::path sjis = root / "sjis.txt";
    // Ten bytes for five characters and nothing else: the event passes just the path, so the
    // loader has to find the encoding from the content.
    std::ofstream(sjis, std::ios::binary) << "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd";
    std::wstring path = sjis.wstring();
    EXPECT_TRUE(send(2, &path));
    EXPECT_EQ(text->text.text, L"こんにちは");
    EXPECT_EQ(text->getDisplayName(), L"こんにちは");

    // Tests run as root, so only a folder cannot be read.
    path = root.wstring();
    // A refused file leaves the text loaded before as it was and posts one message.
    EXPECT_FALSE(send(2, &path));
    EXPECT_EQ(text->text.text, L"こんにちは");
    EXPECT_EQ(footer, std::vector<std::wstring>{L"ファイルの読み込みに失敗しました"});
    Effect::effectHooks().postStatusMessage = nullptr;
}

TEST_F(TextInputLengthTest, OnlyTheSeparateCheckRebuildsTheRows)
{
    ASSERT_NE(text, nullptr);
    // Does not use send(), because effectsChanged has to be read while the section still exists.
    const auto rowsRebuilt = [&](void* item) {
        Edit::UpdateSection section(scene, lock);
        Effect::EffectEvent event;
        event.kind = 1;
        event.scope = &section;
        event.object = object.get();
        event.effect = effect;
        event.argument.pointer = item;
        EXPECT_TRUE(effect->onEffectEvent(event));
        return section.effectsChanged;
    };
    // Both events are taken, but only a change of separateObjects marks the effects as changed; a
    // new text leaves the rows alone.
    EXPECT_TRUE(rowsRebuilt(&text->separateObjects));
    EXPECT_FALSE(rowsRebuilt(&text->text));
}

}  // namespace

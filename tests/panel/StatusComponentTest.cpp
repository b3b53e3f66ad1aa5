/*
 * Checks how the status component turns scene and project state into footer text and a window
 * title. One test calls the update methods and expands templates directly. The others change the
 * shared scene or project first and then call an event listener list, since the component reads
 * the new values only when told of a change. Results are read back from the component, the footer
 * or the window service.
 */
#include "panel/tool/StatusComponent.h"

#include <gtest/gtest.h>

#include <string>

#include "PropertyRowFixture.h"
#include "core/LogCapture.h"
#include "core/Text.h"
#include "window/WindowFooter.h"
#include "window/WindowService.h"

namespace {

class StatusComponentTest : public PropertyRowTest::PropertyRowFixture {
public:
    Window::WindowFooter& footer() { return service().getFooter(); }
    // The same singleton the component listens on, so a test can play the part of the editor by
    // calling a listener list itself.
    Event::EventService& events() { return *System::Singleton<Event::EventService>::getInstance(); }
};

TEST_F(StatusComponentTest, TemplatesExpandFromTheScene)
{
    Component::StatusComponent status;
    scene().name = L"Root";
    scene().width = 1920;
    scene().height = 1080;
    // A rate is a fraction: 30000 / 1001 gives the 29.97fps expected below, and 90 frames last
    // 3.003 seconds, shown as 00:00:03.00.
    scene().videoRate = 30000;
    scene().videoScale = 1001;
    scene().audioRate = 44100;
    scene().view.cursorFrame = 0;
    // Frames count from 0 here but from 1 in the text, so last frame 89 reads as 90 and cursor
    // frame 0 as 1.
    scene().layers.lastFrame = 89;
    edit().project.path = L"/work/films/a.b.vnp2";
    // No event is fired in this test, so the values the templates draw on must be refreshed by
    // hand after each change.
    status.updateSceneValues();
    status.updateTimeValues();

    LogCapture log;
    const struct {
        const wchar_t* text;
        const wchar_t* expanded;
        long warnings;
    } cases[] = {
        {L"{SceneName} {Resolution}", L"Root 1920x1080", 0},
        {L"{FrameRate} {SamplingRate}", L"29.97fps 44.1khz", 0},
        {L"{CurrentTime} {CurrentFrame}", L"00:00:00.00 1", 0},
        {L"{TotalTime} / {TotalFrame}", L"00:00:03.00 / 90", 0},
        {L"[{ProjectName}]", L"[a.b]", 0},
        {L"no braces {}", L"no braces {}", 0},
        {L"<{scenename}>", L"<>", 1},
        {L"{Nothing}{Nothing}", L"", 2},
    };
    for (const auto& c : cases) {
        // The log grows over the whole loop, so each row counts only the lines it added itself. A
        // repeated unknown name warns once per occurrence.
        const long before = static_cast<long>(log.snapshot().size());
        EXPECT_EQ(status.expandTemplate(c.text), c.expanded) << System::wideToUtf8(c.text);
        EXPECT_EQ(static_cast<long>(log.snapshot().size()) - before, c.warnings) << System::wideToUtf8(c.text);
    }
    EXPECT_TRUE(log.contains("Component::StatusComponent::expandStatusVariable|invalid footer text variable. {scenename}"));

    // The fixed buffers keep 15 characters; an unsaved project has no name.
    scene().width = 123456789;
    // Nine digits, the x and five more digits make 15, so the height is cut to 98765.
    scene().height = 987654321;
    edit().project.path.clear();
    status.updateSceneValues();
    EXPECT_EQ(status.resolution, L"123456789x98765");
    EXPECT_EQ(status.expandTemplate(L"{ProjectName}|"), L"|");

    // A long template, every brace its own, expands in one pass.
    std::wstring longTemplate;
    while (longTemplate.size() < 100000) {
        longTemplate += L"{SceneName}";
    }
    // Each 11-character variable becomes the 4 letters of Root: 9091 copies make 100001
    // characters, which shrink to 36364.
    EXPECT_EQ(status.expandTemplate(longTemplate).size(), longTemplate.size() / 11 * 4);
}

TEST_F(StatusComponentTest, TheShippedTemplatesReachTheFooterAsTheCursorMoves)
{
    Component::StatusComponent status;
    ASSERT_FALSE(status.rightTemplate.empty());
    scene().videoRate = 30;
    scene().videoScale = 1;
    scene().layers.lastFrame = 89;
    scene().view.cursorFrame = 45;
    // The component was built before the scene was filled in. Frame 45 at 30 fps then gives 1.50
    // seconds and the number 46.
    events().currentSceneListeners.call(scene().id);
    EXPECT_EQ(footer().getRightText(), L"00:00:01.50 / 00:00:03.00  [46 / 90]");
    EXPECT_EQ(status.leftText, footer().getLeftText());

    // Only a change of the cursor or of the length is taken.
    scene().view.cursorFrame = 0;
    events().cursorFrameListeners.call(0);
    EXPECT_EQ(footer().getRightText(), L"00:00:00.00 / 00:00:03.00  [1 / 90]");
    scene().layers.lastFrame = 29;
    events().objectChangedListeners.call(nullptr);
    EXPECT_EQ(footer().getRightText(), L"00:00:00.00 / 00:00:01.00  [1 / 30]");
}

TEST_F(StatusComponentTest, TheTitleIsTheFileNameMarkedWhileModified)
{
    const struct {
        const wchar_t* path;
        bool modified;
        const wchar_t* title;
    } cases[] = {
        {L"/home/u/a.vnp2", true, L"a.vnp2*"},
        {L"/home/u/a.vnp2", false, L"a.vnp2"},
        {L"C:\\work\\b.vnp2", true, L"b.vnp2*"},
        {L"c.vnp2", false, L"c.vnp2"},
        {L"", true, L""},
        {L"/home/u/", true, L""},
    };
    // Both kinds of slash end the folder part, and an empty file name stays empty even when
    // modified, without a lone star.
    for (const auto& c : cases) {
        EXPECT_EQ(Component::StatusComponent::makeWindowTitle(c.path, c.modified), c.title)
            << System::wideToUtf8(c.path) << " " << c.modified;
    }

    Component::StatusComponent status;
    edit().project.path = L"/home/u/a.vnp2";
    events().modifiedListeners.call(true);
    EXPECT_EQ(service().getTitle(), L"a.vnp2*");
    events().modifiedListeners.call(false);
    EXPECT_EQ(service().getTitle(), L"a.vnp2");
}

}  // namespace

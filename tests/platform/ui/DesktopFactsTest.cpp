/*
 * Compares the reported desktop facts with their defaults, with Qt's style hints and primary
 * screen, and with an injected override. The order of the suites matters: the application is
 * created in the second suite's set-up and stays for the rest of the process, so the defaults must
 * be read before that.
 */
#include "platform/ui/GuiApplication.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>

#include <cmath>

#include "QtApplication.h"

namespace {

// Runs first: without the toolkit's application every fact keeps its default.
TEST(DesktopFactsTest, DefaultsWithoutTheApplication)
{
    const auto facts = Platform::Ui::desktopFacts();
    EXPECT_EQ(facts.keyboardDelay, 500);
    EXPECT_EQ(facts.keyboardRepeat, 100);
    EXPECT_EQ(facts.caretBlinkTime, 500);
    EXPECT_EQ(facts.dragWidth, 6);
    EXPECT_EQ(facts.doubleClickTime, 500);
    EXPECT_EQ(facts.screenWidth, 1920);
    EXPECT_EQ(facts.screenHeight, 1080);
    EXPECT_EQ(facts.dpi, 96);
}

class DesktopFactsAppTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TestSupport::ensureQtApplication();
    }
};

TEST_F(DesktopFactsAppTest, FactsComeFromStyleHintsAndThePrimaryScreen)
{
    auto* hints = QGuiApplication::styleHints();
    hints->setCursorFlashTime(1000);
    hints->setStartDragDistance(12);
    // An odd value, unlike the default of 500, shows that the hint is really read.
    hints->setMouseDoubleClickInterval(321);
    const auto facts = Platform::Ui::desktopFacts();
    EXPECT_EQ(facts.caretBlinkTime, 500);  // half of Qt's whole cycle
    EXPECT_EQ(facts.dragWidth, 12);
    EXPECT_EQ(facts.dragHeight, 12);
    EXPECT_EQ(facts.doubleClickTime, 321);
    EXPECT_EQ(facts.keyboardDelay, 500);
    // Guards the division below, which turns repeats per second into milliseconds between repeats:
    // 25 per second gives 40.
    ASSERT_GT(hints->keyboardAutoRepeatRate(), 0);
    EXPECT_EQ(facts.keyboardRepeat, 1000 / hints->keyboardAutoRepeatRate());
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(facts.screenWidth, screen->geometry().width());
    EXPECT_EQ(facts.screenHeight, screen->geometry().height());
    // The logical resolution leaves out the screen's scaling, so it is multiplied in: 96 at a
    // ratio of 1.5 gives 144.
    EXPECT_EQ(facts.dpi, static_cast<int>(std::lround(screen->logicalDotsPerInch() * screen->devicePixelRatio())));

    // In Qt a flash time of 0 means a caret that does not blink; the fact then keeps its default
    // instead of becoming 0. The 700 below gives 350, which the default could not imitate.
    hints->setCursorFlashTime(0);
    EXPECT_EQ(Platform::Ui::desktopFacts().caretBlinkTime, 500);
    hints->setCursorFlashTime(700);
    EXPECT_EQ(Platform::Ui::desktopFacts().caretBlinkTime, 350);
}

TEST_F(DesktopFactsAppTest, OverrideReplacesTheDesktopUntilCleared)
{
    Platform::Ui::DesktopFacts injected;
    injected.dpi = 144;
    injected.screenWidth = 3840;
    Platform::Ui::setDesktopFactsOverride(injected);
    EXPECT_EQ(Platform::Ui::desktopFacts().dpi, 144);
    EXPECT_EQ(Platform::Ui::desktopFacts().screenWidth, 3840);
    // The override holds for the whole process, so leaving it set would carry over into later
    // tests.
    Platform::Ui::setDesktopFactsOverride(std::nullopt);
    EXPECT_EQ(Platform::Ui::desktopFacts().screenWidth, QGuiApplication::primaryScreen()->geometry().width());
}

}  // namespace

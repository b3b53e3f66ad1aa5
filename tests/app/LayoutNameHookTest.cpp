/*
 * Checks the hook that asks for a layout name by running its real dialog with a scripted user. The
 * test fills the program's hooks, installs a dialog driver, then calls askLayoutName once to
 * accept and once to cancel. The driver runs during that call, copying what the dialog shows into
 * locals before pressing a button, and the expectations read those locals afterwards.
 */
#include "app/Hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QtApplication.h"
#include "core/CoreHooks.h"
#include "core/ScopedHooks.h"
#include "effect/EffectHooks.h"
#include "media/MediaHooks.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "project/ProjectHooks.h"
#include "script/ScriptHooks.h"
#include "window/LayoutHooks.h"
#include "window/WindowHooks.h"

// After the program's headers: the toolkit defines words they use.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace {

class LayoutNameHookTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }
    // The driver's lambda captures loop locals by reference, so it must not stay installed once
    // the test has ended.
    void TearDown() override { Platform::Ui::setDialogDriver({}); }

    System::ScopedHooks<System::CoreHooks> core{System::coreHooks()};
    System::ScopedHooks<Media::MediaHooks> media{Media::mediaHooks()};
    System::ScopedHooks<Edit::ProjectHooks> project{Edit::projectHooks()};
    System::ScopedHooks<Effect::EffectHooks> effect{Effect::effectHooks()};
    System::ScopedHooks<Window::WindowHooks> window{Window::windowHooks()};
    System::ScopedHooks<Script::ScriptHooks> script{Script::scriptHooks()};
    System::ScopedHooks<Window::LayoutHooks> layout{Window::layoutHooks()};
};

// A new layout's name is asked in "レイアウトを作成" with the existing names offered; its
// buttons "OK" and "キャンセル": OK gives the typed name, キャンセル nothing.
TEST_F(LayoutNameHookTest, AsksInNameDialogOfferingExistingLayouts)
{
    App::fillHooks();
    ASSERT_TRUE(Window::layoutHooks().askLayoutName);
    for (const bool ok : {true, false}) {
        // Declared inside the loop so the second pass starts empty; otherwise labels and choices
        // would pile up.
        QString title;
        QStringList labels;
        QStringList choices;
        QString preset;
        Platform::Ui::setDialogDriver([&](QDialog& dialog) {
            title = dialog.windowTitle();
            for (QLabel* label : dialog.findChildren<QLabel*>()) {
                labels << label->text();
            }
            auto* combo = dialog.findChild<QComboBox*>();
            ASSERT_NE(combo, nullptr);
            // Read before setEditText below, which would replace the preset with the typed text.
            preset = combo->currentText();
            for (int i = 0; i < combo->count(); ++i) {
                choices << combo->itemText(i);
            }
            combo->setEditText(QStringLiteral("編集用"));
            QPushButton* button = nullptr;
            for (QPushButton* each : dialog.findChildren<QPushButton*>()) {
                if (each->text() == (ok ? QStringLiteral("OK") : QStringLiteral("キャンセル"))) {
                    button = each;
                }
            }
            if (button == nullptr) {
                ADD_FAILURE() << (ok ? "no OK button" : "no キャンセル button");
                // Escape stands in for the button not found, so the dialog is not left waiting for
                // input.
                Platform::Ui::sendDialogKey(dialog, Qt::Key_Escape, Qt::NoModifier);
                return;
            }
            button->click();
        });
        // Goes in as the preset and comes back as the answer: "編集用" after OK, still "前回" after a
        // cancel, although the text was edited in both passes.
        std::wstring name = L"前回";
        EXPECT_EQ(Window::layoutHooks().askLayoutName(name, {L"標準", L"a.b"}), ok);
        EXPECT_EQ(name, ok ? L"編集用" : L"前回");
        EXPECT_EQ(title, QStringLiteral("レイアウトを作成"));
        EXPECT_EQ(labels, QStringList{QStringLiteral("レイアウト名")});
        EXPECT_EQ(preset, QStringLiteral("前回"));
        // The preset "前回" is not among the choices, and "a.b" must keep its dot.
        EXPECT_EQ(choices, (QStringList{QStringLiteral("標準"), QStringLiteral("a.b")}));
    }
}

}  // namespace

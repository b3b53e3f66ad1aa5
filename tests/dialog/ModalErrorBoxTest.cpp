/*
 * Tests the error, confirmation, warning and exception boxes and the file pickers: who owns them,
 * which windows they disable, what they show and what they answer. Most tests install a message
 * box sink, which receives the request instead of a real box and returns the answer at once. The
 * picker and real-box tests let a Qt dialog open and answer it through a callback that must be
 * armed beforehand. The sink outlives a single call, so whoever installs it also removes it.
 */
#include "dialog/ErrorBox.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "MenuFixture.h"
#include "ModalAnswer.h"
#include "QtApplication.h"
#include "core/FileError.h"
#include "dialog/FilePicker.h"
#include "dialog/WarningBox.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "window/PopupMenu.h"

// After the program's headers: the toolkit's keyword macros would rename their members.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

// Before the window service exists a box has no owner and disables nothing.
TEST(ModalErrorBoxTest, WithoutTheWindowServiceTheBoxHasNoOwnerAndNothingIsDisabled)
{
    // Qt needs its application object before the first widget is created.
    TestSupport::ensureQtApplication();
    Platform::Ui::Window window;
    window.show();
    std::vector<bool> enabledDuringBox;
    std::vector<Platform::Ui::Window*> owners;
    Platform::Ui::setMessageBoxSink([&](const Platform::Ui::MessageBoxRequest& request) {
        enabledDuringBox.push_back(window.isEnabled());
        owners.push_back(request.owner);
        return Platform::Ui::kResultOk;
    });
    Dialog::showError("cannot open %s.", "a.avi");
    Dialog::showConfirm(L"q", true);
    Dialog::showWarningBox(L"w", L"c");
    // The sink holds references to this test's locals, so it has to go before they do.
    Platform::Ui::setMessageBoxSink({});
    EXPECT_EQ(enabledDuringBox, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(owners, (std::vector<Platform::Ui::Window*>{nullptr, nullptr, nullptr}));
    EXPECT_TRUE(window.isEnabled());
}

// Records every box request together with the main window's state at that moment. Tests that show
// several boxes clear the lists between them, so that index 0 is the latest box.
class BoxFrameTest : public MenuFixture {
protected:
    void SetUp() override
    {
        // Reads answer when the box is asked for, so a test can change the reply after SetUp.
        Platform::Ui::setMessageBoxSink([this](const Platform::Ui::MessageBoxRequest& request) {
            asked.push_back(request);
            // Sampled inside the sink because the box counts as up only until the sink returns;
            // afterwards the window is enabled again.
            mainEnabled.push_back(windows().getMainWindow()->isEnabled());
            return answer;
        });
    }
    // The sink captured this fixture and must not outlive it.
    void TearDown() override { Platform::Ui::setMessageBoxSink({}); }

    std::vector<Platform::Ui::MessageBoxRequest> asked;
    std::vector<bool> mainEnabled;
    int answer = Platform::Ui::kResultOk;
};

// With the window service every box is owned by the main window, which takes
// no input while the box is up and does again afterwards.
TEST_F(BoxFrameTest, EveryBoxIsOwnedByTheMainWindowInsideTheModalScope)
{
    using Platform::Ui::MessageBoxIcon;
    struct Case {
        const char* name;
        std::function<void()> show;
        std::wstring caption;
        MessageBoxIcon icon;
        std::wstring text;
    };
    // The same exception goes through both functions: showExceptionBox shows its text alone, while
    // showException appends the backup notice. The lambdas hold it by reference, so it is declared
    // before the table.
    const std::runtime_error survived("not found effect.");
    const std::vector<Case> cases = {
        {"error", [] { Dialog::showError("e %d%%", 5); }, L"Quelmo Vantor2", MessageBoxIcon::Error, L"e 5%"},
        {"wide error", [] { Dialog::showError(L"%s", L"読めません"); }, L"Quelmo Vantor2", MessageBoxIcon::Error,
         L"読めません"},
        {"confirm", [] { Dialog::showConfirm(L"消しますか", false); }, L"Quelmo Vantor2", MessageBoxIcon::Warning,
         L"消しますか"},
        {"warning", [] { Dialog::showWarningBox(L"注意", L"題"); }, L"題", MessageBoxIcon::Warning, L"注意"},
        {"exception box", [&] { Dialog::showExceptionBox(survived); },
         L"Quelmo Vantor2 [2.0.0] : Application Exception", MessageBoxIcon::Error, L"not found effect."},
        {"exception", [&] { Dialog::showException(survived); }, L"Quelmo Vantor2 [2.0.0] : Application Exception",
         MessageBoxIcon::Error, L"not found effect.\n\nプロジェクトをバックアップしてアプリケーションを終了します"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        mainEnabled.clear();
        c.show();
        // Fatal, because the checks below index the first request.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].owner, windows().getMainWindow());
        EXPECT_EQ(asked[0].caption, c.caption);
        EXPECT_EQ(asked[0].icon, c.icon);
        EXPECT_EQ(asked[0].text, c.text);
        EXPECT_EQ(mainEnabled, std::vector<bool>{false});
        EXPECT_TRUE(windows().getMainWindow()->isEnabled());
    }
}

// A file error's box names the file and the reason readably; other errors show their text.
TEST(ErrorBoxTextTest, AFileErrorShowsThePathAndTheReason)
{
    TestSupport::ensureQtApplication();
    std::vector<std::wstring> texts;
    Platform::Ui::setMessageBoxSink([&](const Platform::Ui::MessageBoxRequest& request) {
        texts.push_back(request.text);
        return Platform::Ui::kResultOk;
    });
    // The box is built from the path and the code, here giving the line about missing permission;
    // the wrapped message about Commit() does not appear. The cast is needed because 0x80070005 is
    // above the largest positive std::int32_t.
    const System::FileError file(std::runtime_error("encoder->Commit() failed."), L"/out/a.png",
                                 static_cast<std::int32_t>(0x80070005u), true);
    Dialog::showExceptionBox(file);
    Dialog::showExceptionBox(std::runtime_error("plain text"));
    Platform::Ui::setMessageBoxSink({});
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"ファイルに書き込めませんでした\n\n/out/a.png\n\n許可がありません",
                                                L"plain text"}));
}

TEST_F(BoxFrameTest, ConfirmDefaultsToCancelUnlessOkIsAskedFor)
{
    for (const bool okDefault : {false, true}) {
        for (const int pressed : {int(Platform::Ui::kResultOk), int(Platform::Ui::kResultCancel)}) {
            asked.clear();
            answer = pressed;
            // The result depends on the button pressed alone. okDefault changes only the default
            // button in the request, so all four combinations are tried.
            EXPECT_EQ(Dialog::showConfirm(L"q", okDefault), pressed == Platform::Ui::kResultOk);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].buttons, Platform::Ui::MessageBoxButtons::OkCancel);
            EXPECT_EQ(asked[0].defaultButton, okDefault ? Platform::Ui::kResultOk : Platform::Ui::kResultCancel);
        }
    }
}

// A command failure of a context menu, the bar or a key reaches the exception
// box: logged, shown without the backup notice, and the loop goes on.
TEST_F(BoxFrameTest, CommandFailuresReachTheExceptionBox)
{
    // Sends command failures to the exception box under test, whose requests then land in the
    // fixture's sink.
    hooks->showExceptionBox = &Dialog::showExceptionBox;
    auto item = top(1).insertItem(L"失敗", [] { throw std::runtime_error("not found effect."); });
    const bool normal = runLoopWith({
        [&] { Platform::Ui::triggerItem(windows().menu, item.commandId); },
        [&] {
            Window::PopupMenu popup;
            popup.insertItem(L"a", [] { throw std::runtime_error("popup failure."); });
            // Queued before popup.show(), so that it runs from the event loop once the menu is
            // open and can be found as the active popup.
            QTimer::singleShot(0, [] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(menu, nullptr);
                // Return triggers the active action, so one has to be made active first.
                menu->setActiveAction(menu->actions().at(0));
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(menu, &key);
            });
            popup.show();
        },
    });
    // True shows that neither exception ended the loop.
    EXPECT_TRUE(normal);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, L"not found effect.");
    EXPECT_EQ(asked[1].text, L"popup failure.");
    for (const auto& box : asked) {
        EXPECT_EQ(box.caption, L"Quelmo Vantor2 [2.0.0] : Application Exception");
    }
    // The logged text begins with Dialog::showException although the hook is showExceptionBox.
    // Exactly one entry is expected for each failure.
    EXPECT_EQ(countLog(System::Log::ERROR, "Dialog::showException: show exception dialog.\nnot found effect."), 1);
    EXPECT_EQ(countLog(System::Log::ERROR, "Dialog::showException: show exception dialog.\npopup failure."), 1);
}

// The file pickers run inside the modal scope; the folder picker is only
// window-modal to the main window, so the other windows stay enabled.
TEST_F(BoxFrameTest, FilePickersDisableTheWindowsTheFolderPickerDoesNot)
{
    struct Case {
        const char* name;
        std::function<bool(std::wstring&)> pick;
        bool mainEnabled;
        Qt::WindowModality modality;
    };
    // Each filter literal holds a name and a pattern, both ended by \0, and the literal's own
    // terminator closes the list. Building a std::wstring from the bare literal would cut it at
    // the first \0.
    const Case cases[] = {
        {"open", [](std::wstring& p) { return Dialog::selectOpenFile(p, L"All (*.*)\0*.*\0"); }, false,
         Qt::ApplicationModal},
        {"save", [](std::wstring& p) { return Dialog::selectSaveFile(p, L"All (*.*)\0*.*\0", nullptr, false, 0); },
         false, Qt::ApplicationModal},
        {"folder", [](std::wstring& p) { return Dialog::selectFolder(p); }, true, Qt::WindowModal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so a callback that never ran fails the
        // check.
        bool enabled = !c.mainEnabled;
        QWidget* parent = nullptr;
        Qt::WindowModality modality = Qt::NonModal;
        TestSupport::answerNextModal([&](QWidget* dialog) {
            enabled = windows().getMainWindow()->isEnabled();
            parent = dialog->parentWidget();
            modality = dialog->windowModality();
            // Rejecting counts as a cancel: the picker returns false and must leave the path as it
            // was passed in.
            static_cast<QDialog*>(dialog)->reject();
        });
        std::wstring path = L"/tmp/";
        EXPECT_FALSE(c.pick(path));
        EXPECT_EQ(path, L"/tmp/");
        EXPECT_EQ(enabled, c.mainEnabled);
        EXPECT_EQ(parent, windows().getMainWindow()->widget());
        // Only the folder picker's modality is compared; the other two are judged by the disabled
        // main window.
        if (c.modality == Qt::WindowModal) {
            EXPECT_EQ(modality, Qt::WindowModal);
        }
        EXPECT_TRUE(windows().getMainWindow()->isEnabled());
    }
}

// The real box: Cancel is the default button of a confirmation asked with
// okDefault false, and Escape answers false whatever the default.
TEST(ConfirmBoxTest, ReturnPressesTheDefaultAndEscapeAnswersFalse)
{
    // No sink is installed here, so showConfirm opens a real QMessageBox. A sink left by an
    // earlier test would answer in its place.
    TestSupport::ensureQtApplication();
    struct Case {
        bool okDefault;
        int key;
        bool expected;
    };
    // Return follows the default, so it gives false and then true, while Escape gives false even
    // where OK is the default.
    const Case cases[] = {
        {false, Qt::Key_Return, false},
        {true, Qt::Key_Return, true},
        {false, Qt::Key_Escape, false},
        {true, Qt::Key_Escape, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.okDefault) + " " + std::to_string(c.key));
        QString defaultText;
        TestSupport::answerNextModal([&](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            ASSERT_NE(box, nullptr);
            // A box without a default button leaves the text empty, which fails the last check of
            // the loop.
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            TestSupport::pressKey(box, c.key);
        });
        EXPECT_EQ(Dialog::showConfirm(L"q", c.okDefault), c.expected);
        EXPECT_EQ(defaultText.isEmpty(), false);
    }
}

}  // namespace

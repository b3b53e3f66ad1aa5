/*
 * Shows the confirmation dialog modally and answers it from within its own event loop. Each case
 * arms answerNextModal first, because showConfirmDialog does not return until the dialog has been
 * answered; the armed callback collects the title and label texts and then acts as the user. The
 * last test replaces the dialog with a sink, which receives the request and supplies the answer.
 */
#include "platform/ui/dialog/ConfirmDialog.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "ModalAnswer.h"
#include "QtApplication.h"

namespace {

using namespace Platform::Ui;

ConfirmRequest request()
{
    ConfirmRequest r;
    r.title = L"題";
    ConfirmItem heading{L"見出し"};
    heading.warningIcon = true;
    r.items = {heading, ConfirmItem{L"", 4}, ConfirmItem{L"名前", 0, true, true}, ConfirmItem{L"本文"}};
    r.confirmText = L"使う";
    r.cancelText = L"使わない";
    return r;
}

// Matches the exact label, so the texts used by the cases must stay equal to those in request().
// Returns null when no button fits.
QPushButton* buttonOf(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// Only the confirm button confirms: Return presses nothing, the close box and the other button refuse.
TEST(ConfirmDialogTest, OnlyTheConfirmButtonConfirms)
{
    TestSupport::ensureQtApplication();
    struct Case {
        const char* name;
        std::function<void(QWidget* dialog)> answer;
        bool expected;
    };
    const Case cases[] = {
        {"confirm button", [](QWidget* d) { buttonOf(d, "使う")->click(); }, true},
        {"space on the focused button", [](QWidget* d) { TestSupport::pressKey(d, Qt::Key_Space); }, true},
        {"cancel button", [](QWidget* d) { buttonOf(d, "使わない")->click(); }, false},
        {"close box", [](QWidget* d) { d->close(); }, false},
        {"Escape", [](QWidget* d) { TestSupport::pressKey(d, Qt::Key_Escape); }, false},
        {"Return, then the close box",
         [](QWidget* d) {
             // Qt has separate codes for the main Return key and the keypad's Enter, so both are
             // tried. If either confirmed, the result would be true before the delayed close;
             // passing d as context drops the timer if the dialog is destroyed first.
             TestSupport::pressKey(d, Qt::Key_Return);
             TestSupport::pressKey(d, Qt::Key_Enter);
             QTimer::singleShot(50, d, [d] { d->close(); });
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList texts;
        QString title;
        TestSupport::answerNextModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                texts << label->text();
            }
            c.answer(dialog);
        });
        EXPECT_EQ(showConfirmDialog(request()), c.expected);
        EXPECT_EQ(title, "題");
        // The icon's label has no text; the texts keep their order.
        texts.removeAll(QString());
        EXPECT_EQ(texts, (QStringList{"見出し", "名前", "本文"}));
    }
}

TEST(ConfirmDialogTest, ASinkAnswersInsteadOfTheDialog)
{
    std::vector<std::wstring> titles;
    // No modal answer is armed here, so a dialog that opened in spite of the sink would block the
    // test.
    setConfirmDialogSink([&](const ConfirmRequest& r) {
        titles.push_back(r.title);
        return true;
    });
    EXPECT_TRUE(showConfirmDialog(request()));
    // The sink refers to the local titles and would outlive it, so it has to be removed before the
    // test ends.
    setConfirmDialogSink({});
    EXPECT_EQ(titles, std::vector<std::wstring>{L"題"});
}

}  // namespace

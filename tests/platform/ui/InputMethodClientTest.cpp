/*
 * Checks both directions between a window and its input method client. Qt's queries are answered
 * from the client's values, while composition events reach the client as preedit text and
 * committed text reaches the window's hook as messages. A fake client holds a preset answer and
 * records the preedits it gets. The tests switch the method on and install the client in either
 * order.
 */
#include "platform/ui/InputMethodClient.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QInputMethodEvent>
#include <QMenuBar>
#include <QRectF>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QtApplication.h"
#include "platform/ui/Window.h"

namespace {

// Hands out its public answer on each query, so a test changes what the window reports just by
// assigning a field. Preedits are kept with their cursors in order of arrival.
class FakeClient final : public Platform::Ui::InputMethodClient {
public:
    Answer inputMethodQuery() override { return answer; }
    void inputMethodPreedit(const std::wstring& preedit, int cursor) override
    {
        preedits.emplace_back(preedit, cursor);
    }
    Answer answer;
    std::vector<std::pair<std::wstring, int>> preedits;
};

class InputMethodClientTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    InputMethodClientTest()
    {
        window.resize(200, 100);
        client.answer.cursorX = 30;
        client.answer.cursorY = 12;
        client.answer.cursorHeight = 15;
        client.answer.fontFamily = L"DejaVu Sans";
        client.answer.fontSize = 12.5f;
    }

    // Asks the widget directly; the rectangle test also takes the way through a query event.
    QVariant query(Qt::InputMethodQuery which) { return window.widget()->inputMethodQuery(which); }

    Platform::Ui::Window window;
    FakeClient client;
};

// The method counts as enabled only while both the window's switch and the client's own flag are
// on.
TEST_F(InputMethodClientTest, QueriesReachTheClientOnlyWhileTheMethodIsOn)
{
    window.setInputMethodClient(&client);
    EXPECT_FALSE(query(Qt::ImEnabled).toBool()) << "off until a target wants text";
    window.setInputMethodEnabled(true);
    EXPECT_TRUE(query(Qt::ImEnabled).toBool());
    // Nothing tells the window of the change; the next query has to pick it up from the client.
    client.answer.enabled = false;
    EXPECT_FALSE(query(Qt::ImEnabled).toBool()) << "the client may switch it off";
    window.setInputMethodEnabled(false);
    EXPECT_FALSE(window.widget()->testAttribute(Qt::WA_InputMethodEnabled));
}

TEST_F(InputMethodClientTest, CursorRectangleFontAndPositions)
{
    window.setInputMethodEnabled(true);
    window.setInputMethodClient(&client);
    // The client gives a position and a height; the width of 1 is added to them.
    EXPECT_EQ(query(Qt::ImCursorRectangle).toRectF(), QRectF(30, 12, 1, 15));
    // The way an input method asks: a query event to the focus object.
    QInputMethodQueryEvent asked(Qt::ImCursorRectangle | Qt::ImEnabled);
    QApplication::sendEvent(window.widget(), &asked);
    EXPECT_EQ(asked.value(Qt::ImCursorRectangle).toRectF(), QRectF(30, 12, 1, 15));
    EXPECT_TRUE(asked.value(Qt::ImEnabled).toBool());

    const QFont font = query(Qt::ImFont).value<QFont>();
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(font.pixelSize(), 13) << "the size rounded up";

    // The program counts characters; the toolkit counts UTF-16 units.
    client.answer.surroundingText = L"a\U0001F600b\U0001F600c";
    // Four characters precede the cursor, two of them surrogate pairs in UTF-16: 1 + 2 + 1 + 2 =
    // 6. Only "a" precedes the anchor, so 1 stays 1.
    client.answer.cursorPosition = 4;
    client.answer.anchorPosition = 1;
    EXPECT_EQ(query(Qt::ImSurroundingText).toString(), QString::fromStdWString(client.answer.surroundingText));
    EXPECT_EQ(query(Qt::ImCursorPosition).toInt(), 6);
    EXPECT_EQ(query(Qt::ImAnchorPosition).toInt(), 1);
    // The text has 5 characters but 7 UTF-16 units, so a position beyond it answers 7.
    client.answer.cursorPosition = 99;
    EXPECT_EQ(query(Qt::ImCursorPosition).toInt(), 7) << "a position past the end is the end";
}

// The client counts y from below the menu bar and the widget from its own top, so the bar's height
// is added to y while x stays as it is.
TEST_F(InputMethodClientTest, TheCursorRectangleLiesBelowTheMenuBar)
{
    auto* bar = new QMenuBar();
    bar->addMenu(QStringLiteral("File"));
    window.setMenuBar(bar);
    window.show();
    // Lets the layout triggered by showing the window settle before the bar's height is used.
    QApplication::processEvents();
    window.setInputMethodEnabled(true);
    window.setInputMethodClient(&client);
    const QRectF rect = query(Qt::ImCursorRectangle).toRectF();
    // With a bar of no height the next check would pass without proving the shift.
    ASSERT_GT(bar->height(), 0);
    EXPECT_EQ(rect.y(), 12 + bar->height());
    EXPECT_EQ(rect.x(), 30);
}

TEST_F(InputMethodClientTest, PreeditGoesToTheClientAndCommitsBecomeMessages)
{
    window.setInputMethodEnabled(true);
    window.setInputMethodClient(&client);
    std::vector<std::wstring> commits;
    struct Hook final : Platform::Ui::WindowHook {
        std::vector<std::wstring>* commits = nullptr;
        bool windowProc(Platform::Ui::Window&, const Platform::Ui::Message& message) override
        {
            if (message.type == Platform::Ui::MessageType::ImeComposition) {
                commits->push_back(message.text);
            }
            return false;
        }
    } hook;
    hook.commits = &commits;
    window.setHook(&hook);

    // The cursor after a wide character of the composition counts it once.
    QList<QInputMethodEvent::Attribute> cursorAt3{{QInputMethodEvent::Cursor, 3, 1}};
    QInputMethodEvent composing(QString::fromStdWString(L"\U0001F600かな"), cursorAt3);
    QApplication::sendEvent(window.widget(), &composing);
    // Without a cursor attribute the cursor goes to the end of the preedit, here 2.
    QInputMethodEvent noCursor(QString::fromUtf8("かな"), {});
    QApplication::sendEvent(window.widget(), &noCursor);
    // The event has no preedit, so the client gets an empty one with cursor 0, while the text
    // arrives once as a message.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("仮名"));
    QApplication::sendEvent(window.widget(), &commit);
    const std::vector<std::pair<std::wstring, int>> expected = {
        {L"\U0001F600かな", 2}, {L"かな", 2}, {L"", 0}};
    EXPECT_EQ(client.preedits, expected);
    EXPECT_EQ(commits, (std::vector<std::wstring>{L"仮名"}));
    // The hook is a local that dies before the fixture's window, so it is detached first.
    window.setHook(nullptr);
}

// Replacing a client in the middle of a composition sends the old one a final empty preedit, its
// second entry here, and sends the new one nothing.
TEST_F(InputMethodClientTest, ALeavingClientLosesItsComposition)
{
    window.setInputMethodEnabled(true);
    window.setInputMethodClient(&client);
    QInputMethodEvent composing(QString::fromUtf8("かな"), {});
    QApplication::sendEvent(window.widget(), &composing);
    FakeClient other;
    window.setInputMethodClient(&other);
    ASSERT_EQ(client.preedits.size(), 2u);
    EXPECT_EQ(client.preedits.back(), (std::pair<std::wstring, int>{L"", 0}));
    EXPECT_TRUE(other.preedits.empty());
    EXPECT_EQ(window.inputMethodClient(), &other);
    other.answer.surroundingText = L"other";
    EXPECT_EQ(query(Qt::ImSurroundingText).toString(), QStringLiteral("other"));
    // other is a local that dies before the window, so it must not stay installed.
    window.setInputMethodClient(nullptr);
    EXPECT_EQ(window.inputMethodClient(), nullptr);
    EXPECT_NE(query(Qt::ImSurroundingText).toString(), QStringLiteral("other")) << "nobody answers for a gone client";
}

}  // namespace

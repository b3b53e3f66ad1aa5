#include "window/widget/EditControl.h"

#include "WidgetFixture.h"

#include <QKeyEvent>

namespace {

// An edit box on the fixture's window; keys and characters go in as toolkit key events, so
// they pass the translation and the real dispatcher.
class EditControlTest : public WidgetTest::WidgetFixture {
public:
    EditControlTest()
    {
        edit = std::make_unique<Control::EditControl>(list.get(), 10, 10, 200, 60);
        list->updateRect();
        edit->changeCallback = [this](Control::EditControl&) { ++changes; };
    }

    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent down(QEvent::KeyPress, qtKey, modifiers, text);
        send(down);
        QKeyEvent up(QEvent::KeyRelease, qtKey, modifiers, text);
        send(up);
    }
    void type(const QString& characters)
    {
        for (const QChar c : characters) {
            key(Qt::Key_unknown == 0 ? 0 : Qt::Key_A, Qt::NoModifier, QString(c));
        }
    }

    std::unique_ptr<Control::EditControl> edit;
    int changes = 0;
};

TEST_F(EditControlTest, TypingAEnterBGivesThreeCharacters)
{
    click(50, 30);
    ASSERT_TRUE(edit->focused);
    key(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    key(Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_EQ(edit->getText(), L"a\nb");
    EXPECT_EQ(edit->caret, 3);
    EXPECT_EQ(changes, 3);
}

}  // namespace

/*
 * Checks the property rows that pick a value from a list: a plain list, a menu button, a font, and
 * a list that also accepts a file. The fixture makes two effects, a and b, on separate objects and
 * targets the object of a; the row helper builds on a, and b shows whether a change spreads to the
 * selection. Tests drive a row by wheel, click, menu command or direct call, then compare the
 * stored item, the text on the button and the number of undo steps. The popup list is shared
 * static state, so teardown resets it between tests.
 */
#include "panel/property/EffectItemSelectControl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <memory>

#include "platform/ui/ModalAnswer.h"
#include "PropertyRowFixture.h"
#include "core/SettingService.h"
#include "effect/FontFamilyList.h"
#include "effect/item/EffectItemComboFile.h"
#include "effect/item/EffectItemFontSelect.h"
#include "effect/item/EffectItemSelectButton.h"
#include "panel/property/EffectItemComboFileControl.h"
#include "panel/property/EffectItemFontSelectControl.h"
#include "panel/property/EffectItemSelectButtonControl.h"
#include "platform/ui/ListPopup.h"
#include "platform/ui/Window.h"
#include "platform/ui/Menu.h"
#include "platform/ui/VirtualKey.h"
#include "window/ListBox.h"
#include "window/PopupMenu.h"
#include "window/widget/TextButtonWheelControl.h"
#include "window/widget/TextControl.h"

namespace {

using PropertyRowTest::kindList;
using PropertyRowTest::PropertyRowFixture;

// Label and pattern each end in a null. The last one written here and the literal's own terminator
// form the double null that closes the list, so neither may be trimmed.
const wchar_t kFigureFilter[] = L"SvgFile (*.svg)\0*.svg\0";

class SelectEffect : public Effect::EffectBase {
public:
    SelectEffect() : EffectBase(L"テスト選択", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<SelectEffect>(); }

    // The entries have the values 2, 5 and 9, which differ from their positions 0, 1 and 2, so
    // mixing up value and position makes a test fail.
    Effect::EffectItemSelect kind{items, L"種類", 2, kindList()};
    Effect::EffectItemSelectButton mode{items, L"モード", 5, kindList(), 0.0f, 0.5f};
    Effect::EffectItemFontSelect font{items, L"フォント", nullptr};
    // The starting entry is given by its text, which resolves to the value 5.
    Effect::EffectItemComboFile figure{items, L"図形", L"四角", Effect::EffectItemType::FigureSelect, kindList(),
                                       kFigureFilter};
};

class SelectRows : public PropertyRowFixture {
public:
    void SetUp() override
    {
        PropertyRowFixture::SetUp();
        a = std::make_shared<SelectEffect>();
        b = std::make_shared<SelectEffect>();
        objectA = addObject(0, 59, {a});
        objectB = addObject(1, 59, {b});
        // Just the object of a is targeted here; a test that expects b to follow has to select
        // both objects itself.
        target(objectA);
    }
    void TearDown() override
    {
        // The modifier keys, the list box and the test screens are process-wide and would carry
        // over into the next test.
        Platform::Ui::noteKeyModifiers(false, false, false);
        Window::ListBox::reset();
        Window::ListBox::setScreensForTest(std::nullopt);
        PropertyRowFixture::TearDown();
    }
    template <class Row>
    Row& row(Effect::EffectItem& item)
    {
        // The row is built for effect a whichever item is passed, so the item must belong to a.
        return keep(std::make_shared<Row>(nullptr, list(), a, item, 24));
    }
    static QPoint centre(const Window::WindowControl& control)
    {
        return {control.fullRect.x + control.fullRect.width / 2, control.fullRect.y + control.fullRect.height / 2};
    }

    std::shared_ptr<SelectEffect> a, b;
    std::shared_ptr<Edit::Object> objectA, objectB;
};

TEST_F(SelectRows, CtrlWheelStepsToTheNextEntryAPlainWheelIsLeftToThePanel)
{
    select({objectA, objectB});
    auto& kind = row<Component::EffectItemSelectControl>(a->kind);
    EXPECT_EQ(kind.label->text, L"種類");
    EXPECT_EQ(kind.valueButton->text, L"円");
    const QPoint at = centre(*kind.valueButton);

    // Without Ctrl the value button does not take the wheel.
    EXPECT_FALSE(kind.valueButton->acceptsWheel());
    wheel(at.x(), at.y(), -120);
    EXPECT_EQ(a->kind.value, 2);

    modifiers = Qt::ControlModifier;
    wheel(at.x(), at.y(), -120);
    EXPECT_EQ(a->kind.value, 5);
    EXPECT_EQ(b->kind.value, 5);
    EXPECT_EQ(kind.valueButton->text, L"四角");
    EXPECT_EQ(undoSteps(), 1u);
    // The later turns are spaced 1000 ticks apart, and each one that changes the value is a step
    // of its own: 5 to 9 makes the second.
    tick += 1000;
    wheel(at.x(), at.y(), -120);
    tick += 1000;
    // Towards the user on the last value: nothing, and no step.
    wheel(at.x(), at.y(), -120);
    EXPECT_EQ(a->kind.value, 9);
    EXPECT_EQ(undoSteps(), 2u);
    tick += 1000;
    wheel(at.x(), at.y(), 120);
    EXPECT_EQ(a->kind.value, 5);
    // This takes back the last step, 9 to 5, and restores both effects, since one step holds them
    // together.
    undo().undo();
    EXPECT_EQ(a->kind.value, 9);
    EXPECT_EQ(b->kind.value, 9);
}

TEST_F(SelectRows, TheOpenListTakesThePlainWheelAndAppliesEachEntry)
{
    // One large screen leaves room for the list below the button, so its position can be compared
    // exactly.
    Window::ListBox::setScreensForTest(std::vector<Platform::Ui::ScreenRect>{{0, 0, 4000, 4000}});
    auto& kind = row<Component::EffectItemSelectControl>(a->kind);
    const QPoint at = centre(*kind.valueButton);
    click(at.x(), at.y());
    ASSERT_TRUE(Window::ListBox::isShown());
    // Below the button, as wide as it.
    std::int32_t left = kind.valueButton->fullRect.x;
    std::int32_t top = kind.valueButton->fullRect.y;
    // Converts both values in place: the button's rectangle is in window coordinates, the list
    // window's in screen coordinates.
    list().getHostWindow()->clientToScreen(left, top);
    EXPECT_EQ(Window::ListBox::getWindow()->rect().x, left);
    EXPECT_EQ(Window::ListBox::getWindow()->rect().y, top + kind.valueButton->fullRect.height);
    EXPECT_EQ(Window::ListBox::getWindow()->rect().width, kind.valueButton->fullRect.width);
    // The owner is kept as a bare address. The cast to the base comes first because a base part
    // can lie at another address than the whole object.
    EXPECT_EQ(Window::ListBox::getOwner(), static_cast<const void*>(static_cast<Component::EffectItemSelectBase*>(&kind)));
    EXPECT_EQ(Window::ListBox::getWindow()->count(), 3);
    EXPECT_EQ(Window::ListBox::getWindow()->currentRow(), 0);
    EXPECT_TRUE(kind.valueButton->acceptsWheel());
    // Called with no Ctrl held. Each entry passed is stored at once, so going from 2 to 5 and back
    // leaves two steps although the value ends where it began.
    kind.wheel(-120);
    EXPECT_EQ(a->kind.value, 5);
    kind.wheel(120);
    EXPECT_EQ(a->kind.value, 2);
    EXPECT_EQ(undoSteps(), 2u);
}

TEST_F(SelectRows, TheSelectButtonOffersTheListWithTheCurrentValueChecked)
{
    auto& mode = row<Component::EffectItemSelectButtonControl>(a->mode);
    EXPECT_EQ(mode.rangeEnd, 0.5f);
    EXPECT_EQ(mode.button->text, L"四角");
    Window::PopupMenu menu;
    mode.buildMenu(menu);
    ASSERT_EQ(Platform::Ui::itemCount(menu.menu), 3);
    std::int32_t triangle = 0;
    for (int i = 0; i < 3; ++i) {
        const std::int32_t id = Platform::Ui::positionCommand(menu.menu, i);
        // Compared for each entry, so the test fails if the current value lacks its check mark and
        // also if another entry has one.
        EXPECT_EQ(Platform::Ui::isItemChecked(menu.menu, id), Platform::Ui::positionText(menu.menu, i) == L"四角");
        if (Platform::Ui::positionText(menu.menu, i) == L"三角") {
            triangle = id;
        }
    }
    // Runs the entry's callback as a pick in the menu would; at throws if the menu registered no
    // command under this id.
    menu.commands.at(triangle)();
    EXPECT_EQ(a->mode.value, 9);
    EXPECT_EQ(mode.button->text, L"三角");
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(SelectRows, AFontTheListLacksTakesTheDefaultFamily)
{
    // Items keep the list they were made with: the families are set before the effect exists.
    const std::vector<std::wstring> saved = Effect::FontFamilyList::getNames();
    // The reset follows the new names so that effects made from here on use them. The default
    // family stands at index 2, which is the fallback expected below.
    Effect::FontFamilyList::setNames({L"Font A", L"Font B", Setting::Metric::defaultFamily});
    Effect::EffectItemFontSelect::resetFontList();
    {
        const auto fonts = std::make_shared<SelectEffect>();
        const auto object = addObject(2, 59, {fonts});
        target(object);
        const std::int32_t fallback = Effect::EffectItemFontSelect::findFontIndex(nullptr);
        EXPECT_EQ(fallback, 2);
        EXPECT_EQ(fonts->font.value, fallback);
        // The row helper is bound to a, whose font item keeps the earlier list, so this row is
        // built directly for the new effect.
        auto& font = keep(std::make_shared<Component::EffectItemFontSelectControl>(nullptr, list(), fonts, fonts->font, 24));
        EXPECT_EQ(font.valueButton->text, Setting::Metric::defaultFamily);
        font.selectFont(L"Font B");
        EXPECT_EQ(fonts->font.value, 1);
        EXPECT_EQ(font.valueButton->text, L"Font B");
        EXPECT_EQ(font.currentFontName(), L"Font B");
        // An unknown name is not ignored: it replaces Font B at index 1 with the default at index
        // 2 and counts as the second undo step.
        font.selectFont(L"どこにもない書体");
        EXPECT_EQ(fonts->font.value, fallback);
        EXPECT_EQ(undoSteps(), 2u);
        // The row refers to an item made with the temporary names, so it is dropped before those
        // names are replaced.
        rows.clear();
    }
    Effect::FontFamilyList::setNames(saved);
    Effect::EffectItemFontSelect::resetFontList();
}

TEST_F(SelectRows, TheListOrFileRowSwitchesBetweenAFileAndAnEntry)
{
    select({objectA, objectB});
    auto& figure = row<Component::EffectItemComboFileControl>(a->figure);
    EXPECT_EQ(figure.valueButton->text, L"四角");
    // A file is stored as index -1 together with its path, while the button shows just the last
    // part, star.svg.
    figure.updateFile(L"/figures/star.svg");
    EXPECT_EQ(a->figure.index, -1);
    EXPECT_EQ(a->figure.path, L"/figures/star.svg");
    EXPECT_EQ(figure.valueButton->text, L"star.svg");
    // A file is the target's alone.
    EXPECT_EQ(b->figure.index, 5);
    // Picking an entry clears the path and, unlike the file, spreads to b, which goes from 5 to 9.
    figure.select(9);
    EXPECT_EQ(a->figure.index, 9);
    EXPECT_TRUE(a->figure.path.empty());
    EXPECT_EQ(b->figure.index, 9);
    EXPECT_EQ(figure.valueButton->text, L"三角");
    // A value the list lacks stores the first.
    figure.select(7);
    EXPECT_EQ(a->figure.index, 2);
    EXPECT_EQ(undoSteps(), 3u);
}

TEST_F(SelectRows, ACancelledFilePickerLeavesNoUndoStep)
{
    auto& figure = row<Component::EffectItemComboFileControl>(a->figure);
    bool shown = false;
    // The answer is installed first because chooseFile does not return until its dialog is closed.
    // It notes whether the widget is a file dialog, then rejects it as a cancel would.
    TestSupport::answerNextModal([&shown](QWidget* widget) {
        shown = qobject_cast<QFileDialog*>(widget) != nullptr;
        static_cast<QDialog*>(widget)->reject();
    });
    figure.chooseFile();
    EXPECT_TRUE(shown);
    EXPECT_EQ(a->figure.index, 5);
    EXPECT_EQ(undoSteps(), 0u);
}

}  // namespace

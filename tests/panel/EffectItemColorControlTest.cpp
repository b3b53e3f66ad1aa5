/*
 * Colour rows are driven through their three ways of taking a colour: typed hex text, a pick with
 * the mouse and a preset from the name menu. Each test compares the item's channels, the texts on
 * the row and the number of undo steps. Three objects carry the same effect, with the first as
 * target, so selecting more of them shows an edit reaching the matching items in a single step.
 * The effect holds one colour that must always have a value and one that may be unspecified,
 * because an empty entry and the start of a pick act differently on the two.
 */
#include "panel/property/EffectItemColorControl.h"

#include <gtest/gtest.h>

#include <memory>

#include "PropertyRowFixture.h"
#include "panel/property/EffectItemColorValue.h"
#include "window/widget/ButtonInputControl.h"
#include "window/widget/RectControl.h"
#include "window/widget/TextControl.h"

namespace {

using PropertyRowTest::PropertyRowFixture;

class ColorEffect : public Effect::EffectBase {
public:
    ColorEffect() : EffectBase(L"テスト色", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<ColorEffect>(); }

    Effect::EffectItemColor color{items, L"色", 0x10, 0x20, 0x30};
    // The ColorOptional type is what lets this item become unspecified; it still starts with a
    // colour, so tests can see that colour being cleared.
    Effect::EffectItemColor optional{items, L"縁色", 0x40, 0x50, 0x60, false, Effect::EffectItemType::ColorOptional};
};

class ColorRow : public PropertyRowFixture {
public:
    void SetUp() override
    {
        PropertyRowFixture::SetUp();
        for (std::size_t i = 0; i < 3; ++i) {
            effects[i] = std::make_shared<ColorEffect>();
            objects[i] = addObject(static_cast<std::int32_t>(i), 59, {effects[i]});
        }
        target(objects[0]);
    }
    Component::EffectItemColorControl& row(Effect::EffectItem& item)
    {
        return keep(std::make_shared<Component::EffectItemColorControl>(nullptr, list(), effects[0], item, 24));
    }
    // Types the text into the opened field character by character, then closes it.
    static void type(Component::EffectItemColorControl& row, const std::wstring& text)
    {
        // Opening selects the whole value; a backspace clears it as a user would.
        row.hexField->setEditMode(true);
        row.hexField->edit->onChar(8);
        // Each wchar_t is sent as one code point. That holds for the hex digits and Latin letters
        // used here, but where wchar_t has 16 bits a character beyond that range would arrive as
        // two halves.
        for (const wchar_t c : text) {
            row.hexField->edit->onChar(static_cast<char32_t>(c));
        }
        row.hexField->setEditMode(false);
    }
    static bool rgb(const Effect::EffectItemColor& item, int red, int green, int blue)
    {
        // An unspecified colour never matches, whatever its channels still hold.
        return !item.unset && item.red == red && item.green == green && item.blue == blue;
    }

    std::shared_ptr<ColorEffect> effects[3];
    std::shared_ptr<Edit::Object> objects[3];
};

TEST_F(ColorRow, ATypedHexValueIsStoredAndShownInLowerCase)
{
    auto& color = row(effects[0]->color);
    EXPECT_EQ(color.hexField->valueText, L"102030");
    EXPECT_EQ(color.valuesText->text, L"16,32,48");
    type(color, L"FF8000");
    // FF is 255, 80 is 128 and 00 is 0; the upper-case entry comes back in lower case because the
    // field text is rebuilt from the stored colour.
    EXPECT_TRUE(rgb(effects[0]->color, 255, 128, 0));
    EXPECT_EQ(color.hexField->valueText, L"ff8000");
    EXPECT_EQ(color.valuesText->text, L"255,128,0");
    EXPECT_EQ(undoSteps(), 1u);
    undo().undo();
    EXPECT_TRUE(rgb(effects[0]->color, 0x10, 0x20, 0x30));
}

TEST_F(ColorRow, EntriesThatAreNoColourChangeNothingAndLeaveNoStep)
{
    auto& color = row(effects[0]->color);
    // Three different refusals: five digits are too few, six letters z have the right length but
    // are not hexadecimal, and an empty entry means nothing to a colour that cannot be
    // unspecified.
    for (const wchar_t* text : {L"ff800", L"zzzzzz", L""}) {
        type(color, text);
        // The length 5, 6 or 0 tells which entry failed, without printing wide text.
        EXPECT_TRUE(rgb(effects[0]->color, 0x10, 0x20, 0x30)) << std::wcslen(text);
        EXPECT_EQ(color.hexField->valueText, L"102030");
    }
    // A character the field refuses never reaches the text.
    color.hexField->setEditMode(true);
    color.hexField->edit->onChar(8);
    color.hexField->edit->onChar(U'#');
    EXPECT_EQ(color.hexField->edit->getText(), L"");
    color.hexField->setEditMode(false);
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(ColorRow, AnEmptyEntryLeavesAnOptionalColourUnspecified)
{
    auto& optional = row(effects[0]->optional);
    EXPECT_EQ(optional.hexField->placeholderText, L"未指定");
    // For an optional colour the empty text is a valid entry: it sets unset and counts as an edit
    // with its own undo step.
    type(optional, L"");
    EXPECT_TRUE(effects[0]->optional.unset);
    EXPECT_EQ(optional.hexField->valueText, L"");
    EXPECT_EQ(optional.valuesText->text, L"");
    EXPECT_EQ(undoSteps(), 1u);
    // Without a colour there is no brightness to contrast with, so the outline takes a fixed grey.
    EXPECT_FLOAT_EQ(optional.outlineGrey(), Component::kUnspecifiedSwatchGrey);
}

TEST_F(ColorRow, ThreeSelectedObjectsTakeATypedColourAndOneUndoRestoresThem)
{
    select({objects[0], objects[1], objects[2]});
    auto& color = row(effects[0]->color);
    type(color, L"0000ff");
    for (const auto& effect : effects) {
        EXPECT_TRUE(rgb(effect->color, 0, 0, 255));
        // The other colour item is no match.
        EXPECT_TRUE(rgb(effect->optional, 0x40, 0x50, 0x60));
    }
    ASSERT_EQ(undoSteps(), 1u);
    undo().undo();
    for (const auto& effect : effects) {
        EXPECT_TRUE(rgb(effect->color, 0x10, 0x20, 0x30));
    }
}

TEST_F(ColorRow, APickClearsAnOptionalColourFirstAndACancelLeavesItUnspecified)
{
    auto& optional = row(effects[0]->optional);
    // Starting the pick already edits the item: the old colour is cleared and recorded as a step
    // before any pixel is chosen.
    optional.beginPick();
    EXPECT_TRUE(optional.picking);
    EXPECT_TRUE(effects[0]->optional.unset);
    EXPECT_EQ(optional.valuesText->text, L"マウスクリックで色を取得");
    EXPECT_EQ(cursor().getPickColorTarget(), &optional);
    EXPECT_EQ(undoSteps(), 1u);
    // A null colour means the pick was cancelled. It adds no step and does not bring the old
    // colour back; only the undo below does that.
    optional.onPickColor(nullptr);
    EXPECT_FALSE(optional.picking);
    EXPECT_TRUE(effects[0]->optional.unset);
    EXPECT_EQ(optional.valuesText->text, L"");
    EXPECT_EQ(undoSteps(), 1u);
    undo().undo();
    EXPECT_TRUE(rgb(effects[0]->optional, 0x40, 0x50, 0x60));
}

TEST_F(ColorRow, APickedColourIsStoredOnTheMatchingItemsAsOneStep)
{
    select({objects[0], objects[1]});
    auto& color = row(effects[0]->color);
    color.beginPick();
    // A colour that always holds one has nothing to clear.
    EXPECT_EQ(undoSteps(), 0u);
    const Window::PickedColor picked{200, 100, 50};
    color.onPickColor(&picked);
    EXPECT_TRUE(rgb(effects[0]->color, 200, 100, 50));
    EXPECT_TRUE(rgb(effects[1]->color, 200, 100, 50));
    // The third object is not selected, so it keeps its colour although its effect matches.
    EXPECT_TRUE(rgb(effects[2]->color, 0x10, 0x20, 0x30));
    EXPECT_EQ(color.valuesText->text, L"200,100,50");
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(ColorRow, TheSwatchIsFilledWithTheColourInsideAGreyOutline)
{
    // Set directly on the item before the row is built, so painting starts from white without an
    // edit.
    effects[0]->color.red = 255;
    effects[0]->color.green = 255;
    effects[0]->color.blue = 255;
    auto& color = row(effects[0]->color);
    const Window::WindowRect& r = color.swatch->fullRect;
    // A wider swatch keeps the centre pixel clear of the outline, so the two samples read
    // different parts.
    ASSERT_GT(r.width, 4);
    const QImage picture = paintAndGrab(color);
    const QColor inside = picture.pixelColor(r.x + r.width / 2, r.y + r.height / 2);
    EXPECT_EQ(inside, QColor(255, 255, 255));
    // Grey 0.34 on white.
    const QColor edge = picture.pixelColor(r.x, r.y + r.height / 2);
    // 0.34 x 255 is 86.7, so about 87; the tolerance of 2 allows for rounding while painting.
    EXPECT_NEAR(edge.red(), 87, 2);
    EXPECT_EQ(edge.red(), edge.green());
}

}  // namespace

#include "core/ColorF.h"
#include "effect/EffectService.h"
#include "effect/PresetColorDefine.h"
#include "platform/ui/Menu.h"
#include "window/PopupMenu.h"

namespace {

TEST_F(ColorRow, APresetColourFromTheNameMenuIsAppliedAsAPick)
{
    // Declared before getInstance is called and kept to the end of the test, as the service and
    // its preset pointers are used throughout.
    System::Singleton<Effect::EffectService> registry;
    auto& service = *System::Singleton<Effect::EffectService>::getInstance();
    const std::vector<Effect::PresetColorDefine*> presets = service.paletteManager.getPresetColorList();
    ASSERT_FALSE(presets.empty());
    select({objects[0], objects[1]});
    auto& color = row(effects[0]->color);
    Window::PopupMenu menu;
    color.buildPresetMenu(menu);
    // The first entry of the top level that is neither a sub-menu nor a separator.
    std::int32_t id = 0;
    // Entries that run no command give 0, so the loop goes on until the first non-zero id or the
    // end of the menu.
    for (int i = 0; i < Platform::Ui::itemCount(menu.menu) && id == 0; ++i) {
        id = Platform::Ui::positionCommand(menu.menu, i);
    }
    ASSERT_NE(id, 0);
    const std::wstring caption = Platform::Ui::itemText(menu.menu, id).value_or(L"");
    const Effect::PresetColorDefine* chosen = nullptr;
    // Leads from the menu caption back to the preset behind it. The loop does not stop at a match,
    // so with equal names the last one would count.
    for (const auto* preset : presets) {
        if (preset->getDisplayName() == caption) {
            chosen = preset;
        }
    }
    ASSERT_NE(chosen, nullptr);
    const Media::RGB8 expected = Media::convertColorToRGB8(chosen->namedColor.color);
    // Runs the handler as choosing the entry would; at() throws if the id has no handler instead
    // of adding an empty one.
    menu.commands.at(id)();
    EXPECT_TRUE(rgb(effects[0]->color, expected.r, expected.g, expected.b));
    EXPECT_TRUE(rgb(effects[1]->color, expected.r, expected.g, expected.b));
    // No beginPick came first, so the only step is the one that writes both selected objects.
    EXPECT_EQ(undoSteps(), 1u);
}

}  // namespace

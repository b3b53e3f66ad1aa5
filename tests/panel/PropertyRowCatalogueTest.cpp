// Every built-in effect's block, offscreen: one row of the right class per shown item.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "MessageOf.h"
#include "PropertyRowFixture.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectDefine.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemInteger.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/object/MovieLoad.h"
#include "effect/script/ScriptFilter.h"
#include "panel/property/EffectItemBaseControl.h"
#include "panel/property/EffectItemControlMaker.h"
#include "panel/property/EffectSetting.h"
#include "window/widget/TextIconButtonControl.h"

namespace {

using PropertyRowTest::PropertyRowFixture;

// Built-ins whose block operations have no body yet: building their block raises "not built."
// from the first such operation it reaches (the header's name comes before the rows).
const std::map<std::string, std::string> kNotBuiltYet = {};

// The pointer serves as the null test alone and the name comes from type, so a caller passes
// typeid of the dereferenced object to get its real class. Null gives an empty string.
std::string className(const void* object, const std::type_info& type)
{
    return object != nullptr ? System::typeDisplayName(type.name()) : std::string();
}

// The row class an item must get; empty for an item without a row.
std::string expectedRow(const Effect::EffectItem& item)
{
    namespace T = Effect::EffectItemType;
    // Names are compared as whole strings with what typeDisplayName gives, so the namespace prefix
    // has to be there.
    const auto rowOf = [](const char* name) { return std::string("Component::") + name; };
    // The casts below trust typeCode to tell the item's class. A code moved under the wrong cast
    // would read a flag from an object of another type.
    switch (item.typeCode) {
    case T::Integer:
        return static_cast<const Effect::EffectItemInteger&>(item).hasRow ? rowOf("EffectItemIntegerControl") : "";
    case T::LayerRange:
        return static_cast<const Effect::EffectItemInteger&>(item).hasRow ? rowOf("EffectItemLayerRangeControl") : "";
    case T::Scene:
        return rowOf("EffectItemSceneControl");
    case T::Number:
    case T::TimeRangeNumber:
    case T::FrameNumber:
    case T::SpeedNumber:
        // The effect may leave a track out of its block by its other values.
        return static_cast<const Effect::EffectItemNumber&>(item).createsRow == 1 ? rowOf("EffectItemNumberControl")
                                                                                 : "";
    case T::Check:
    case T::CheckInteger:
        return static_cast<const Effect::EffectItemCheck&>(item).hasRow ? rowOf("EffectItemCheckControl") : "";
    case T::CheckButton:
        return rowOf("EffectItemCheckButtonControl");
    case T::CheckSection:
        return rowOf("EffectItemCheckSectionControl");
    case T::Button:
        return rowOf("EffectItemButtonControl");
    case T::Text:
        return rowOf("EffectItemTextControl");
    case T::String:
        return rowOf("EffectItemStringControl");
    case T::File:
        return rowOf("EffectItemFileControl");
    case T::Folder:
        return rowOf("EffectItemFolderControl");
    case T::MediaFile:
        return rowOf("EffectItemMediaFileControl");
    case T::Color:
    case T::ColorOptional:
        return rowOf("EffectItemColorControl");
    case T::Select:
        return rowOf("EffectItemSelectControl");
    case T::SelectButton:
        return rowOf("EffectItemSelectButtonControl");
    case T::FontSelect:
        return rowOf("EffectItemFontSelectControl");
    case T::FigureSelect:
    case T::ScriptFigureSelect:
        return rowOf("EffectItemComboFileControl");
    case T::MaskSelect:
        return rowOf("EffectItemMaskSelectControl");
    case T::Separator:
        return rowOf("EffectItemSeparatorControl");
    // A new item type lands here until it gets its own case. If it has a row, the expected name is
    // empty while the actual one is not, and the catalogue test fails.
    default:
        // Hidden integers, colour-space values, data, number groups and script values.
        return "";
    }
}

// Adds the effect registry and the row hooks to the base fixture, then builds blocks on objects
// placed in the scene. Each test gets a fresh instance, so layers are counted from 0 again.
class PropertyRowCatalogue : public PropertyRowFixture {
public:
    void SetUp() override
    {
        // The base brings up the undo, edit and panel services first; build() needs the scene and
        // the panel, and the hooks must be set before a block makes its rows.
        PropertyRowFixture::SetUp();
        effects_ = std::make_unique<System::Singleton<Effect::EffectService>>();
        // As the program wires the rows while the panel exists.
        hooks->makeItemControl = &Component::EffectItemControlMaker::make;
        hooks->enableRowHover = &Component::EffectSetting::enableRowHover;
        hooks->addRowButton = &Component::EffectSetting::addRowButton;
    }
    void TearDown() override
    {
        // Blocks were constructed over the panel and the fixture's row list, so they go before the
        // base tear-down destroys the panel.
        blocks.clear();
        // The effects save their settings into the store the fixture's services own.
        effects_.reset();
        PropertyRowFixture::TearDown();
    }
    // Valid between SetUp and TearDown, while effects_ holds the singleton.
    Effect::EffectService& service() { return *System::Singleton<Effect::EffectService>::getInstance(); }
    std::shared_ptr<Effect::EffectBase> make(const wchar_t* name) { return service().findEffect(name).createEffect(); }

    // The block of the effect as the panel makes it for an object: an input with its
    // output, an output under an input of its media, anything else alone.
    std::unique_ptr<Component::EffectSetting> build(const std::shared_ptr<Effect::EffectBase>& effect,
                                                    std::shared_ptr<Effect::EffectBase>& input,
                                                    std::shared_ptr<Effect::EffectBase>& output)
    {
        // Both maps are keyed by the effect's media value and must keep the same keys. at() throws
        // std::out_of_range for a value other than 1, 2 or 3.
        static const std::map<int, const wchar_t*> inputs = {{1, L"図形"}, {2, L"音声ファイル"}, {3, L"動画ファイル"}};
        static const std::map<int, const wchar_t*> outputs = {{1, L"標準描画"}, {2, L"音声再生"}, {3, L"映像再生"}};
        // input and output must arrive null: a filter leaves them untouched, and a null input is
        // what later selects the single-effect block. Reusing filled pointers from an earlier call
        // would build the wrong pair.
        if (effect->kind == Effect::EffectKind::Input) {
            input = effect;
            output = make(outputs.at(effect->media));
        } else if (effect->kind == Effect::EffectKind::Output) {
            input = make(inputs.at(effect->media));
            output = effect;
        }
        std::vector<std::shared_ptr<Effect::EffectBase>> list;
        if (input) {
            list = {input, output};
        } else {
            // A filter cannot fill an object by itself here, so it follows a shape input and the
            // standard output, but the block is made for the filter alone.
            list = {make(L"図形"), make(L"標準描画"), effect};
        }
        // Every object runs from frame 0 to 59, so each takes a layer of its own to avoid overlap:
        // the first goes on layer 0, the second on layer 1. The object becomes the panel's target
        // before the block is constructed.
        target(addObject(static_cast<std::int32_t>(objects++), 59, list));
        // this-> is needed because the local vector named list hides the fixture's list().
        return input ? std::make_unique<Component::EffectSetting>(panel(), &this->list(), input, output)
                     : std::make_unique<Component::EffectSetting>(panel(), &this->list(), effect);
    }

    // Constructed before SetUp and destroyed after TearDown, so hooks a test assigns are still in
    // place while the blocks are torn down.
    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    std::vector<std::unique_ptr<Component::EffectSetting>> blocks;
    // Number of objects added so far, which is also the next unused layer.
    std::size_t objects = 0;

private:
    std::unique_ptr<System::Singleton<Effect::EffectService>> effects_;
};

// Every shown item of the effect, in block order, against the rows of the block.
void expectRows(const Component::EffectSetting& block, const Effect::EffectBase& effect, bool groupLabels)
{
    // A label's fold lasts until the next label. With labels on, a hidden label "A", then x, then
    // a label with an empty name, then y: x must have no row, while y follows its own type again.
    bool folded = false;
    for (const Effect::EffectItem* item : effect.items) {
        SCOPED_TRACE(System::wideToUtf8(item->name));
        if (item->typeCode == Effect::EffectItemType::GroupLabel) {
            folded = groupLabels && !item->name.empty() && item->hidden;
            continue;
        }
        const Component::EffectItemBaseControl* row = block.findItemControl(item);
        // A folded item must have no row whatever its type says, and findItemControl must then
        // give null, which compares equal as an empty string.
        const std::string expected = folded ? std::string() : expectedRow(*item);
        // typeid on the dereferenced pointer names the row's dynamic class; on a null pointer it
        // would throw std::bad_typeid, hence the test first.
        const std::string actual = row != nullptr ? className(row, typeid(*row)) : std::string();
        EXPECT_EQ(actual, expected);
        if (row != nullptr) {
            EXPECT_EQ(row->getItem(), item) << "the row shows another item";
        }
    }
}

TEST_F(PropertyRowCatalogue, EveryBuiltinBuildsItsBlockWithOneRowOfTheRightClassPerShownItem)
{
    const std::vector<Effect::EffectMenuDefine*> builtins = service().getEffectList();
    // Without this floor an empty or half-filled registry would let the loop pass with little or
    // nothing checked.
    ASSERT_GT(builtins.size(), 80u);
    std::set<std::string> seen;
    for (Effect::EffectMenuDefine* menuDefine : builtins) {
        auto& define = dynamic_cast<Effect::EffectDefine&>(*menuDefine);
        const std::shared_ptr<Effect::EffectBase> effect = define.createEffect();
        const std::string type = System::typeDisplayName(typeid(*effect).name());
        // "Effect::MovieLoad" has its last colon at index 7, so the name starts at 8 and gives
        // "MovieLoad". Without a colon, npos + 1 wraps to 0 and the whole name is kept.
        const std::string shortName = type.substr(type.rfind(':') + 1);
        seen.insert(shortName);
        SCOPED_TRACE(type + " " + System::wideToUtf8(define.getName()));
        std::shared_ptr<Effect::EffectBase> input;
        std::shared_ptr<Effect::EffectBase> output;
        std::unique_ptr<Component::EffectSetting> block;
        // The lambda fills block, input and output by reference. An exception text comes back as
        // the message, so one failing effect does not end the loop.
        const std::string message = TestSupport::messageOf([&] { block = build(effect, input, output); });
        const auto pending = kNotBuiltYet.find(shortName);
        if (pending != kNotBuiltYet.end()) {
            // The whole text must match. Once a listed effect's block does build, the message
            // becomes "no error" and this fails until its entry is removed.
            EXPECT_EQ(message, "not built.\n\n[Place]\n" + pending->second + "()");
            continue;
        }
        // The failure is not fatal, so the other effects are still tested; continue keeps the null
        // block from being dereferenced below.
        if (message != "no error") {
            ADD_FAILURE() << "the block was not built: " << message;
            continue;
        }
        const bool labels = panel().visibleSubGroupLabel == 1;
        // input is set for input and output effects alike, and such a block carries the rows of
        // both effects, so both item lists are checked.
        if (input) {
            expectRows(*block, *output, labels);
            expectRows(*block, *input, labels);
        } else {
            expectRows(*block, *effect, labels);
        }
        // No row stands for an item of another effect, and every row is a real class.
        for (const auto& row : block->rows) {
            const Effect::EffectItem* item = row->getItem();
            // A row may stand for no item at all, and then there is no owner to check.
            if (item == nullptr) {
                continue;
            }
            // Items are matched by address, not by name, since two effects can have items of the
            // same name. With a pair, effect is one of the two, so the last search matters for a
            // single-effect block.
            const bool ours = (input && (std::find(input->items.begin(), input->items.end(), item) != input->items.end()
                                         || std::find(output->items.begin(), output->items.end(), item)
                                                != output->items.end()))
                              || std::find(effect->items.begin(), effect->items.end(), item) != effect->items.end();
            EXPECT_TRUE(ours);
        }
        // Keeps the block alive until TearDown, so blocks of earlier effects exist side by side
        // with the next one.
        blocks.push_back(std::move(block));
    }
    for (const auto& entry : kNotBuiltYet) {
        EXPECT_EQ(seen.count(entry.first), 1u) << entry.first << " is no built-in";
    }
}

// The buttons labelled so among the row's widgets.
std::vector<Control::TextIconButtonControl*> buttonsOf(const Component::EffectItemBaseControl& row,
                                                      const std::wstring& label)
{
    std::vector<Control::TextIconButtonControl*> found;
    for (const auto& child : row.children) {
        // The cast gives null for other widgets, which are passed over. The returned pointers do
        // not own the buttons and last as long as the row.
        auto* button = dynamic_cast<Control::TextIconButtonControl*>(child.get());
        if (button != nullptr && button->text == label) {
            found.push_back(button);
        }
    }
    return found;
}

// The movie input's file row gets "YUVの設定" for the frames the program converts itself, YUY2 and
// ZR48, as the reader answers; its click opens the colour-space and range menu.
TEST_F(PropertyRowCatalogue, TheMovieFileRowOffersYuvSettingsForYuy2AndZr48Sources)
{
    struct Case {
        const char* name;
        std::int32_t pixelFormat;
        bool button;
        // Read for cases with a button; for the others no menu is opened.
        bool rangeEnabled;
    };
    const std::vector<Case> cases = {
        {"YUY2", 107, true, true},
        {"ZR48", 13, true, false},
        {"32-bit", 87, false, false},
    };
    std::vector<Effect::PopupMenuEntry> shown;
    // Copies the entries instead of opening a menu, so the test can inspect them after the click
    // returns.
    hooks->showPopupMenu = [&shown](const std::vector<Effect::PopupMenuEntry>& entries) { shown = entries; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the effect and its block are made, so whatever they ask about the file gets
        // this case's format. The format is captured by value and the path is ignored, so the hook
        // needs no real file.
        hooks->getInputFile = [format = c.pixelFormat](const std::wstring&, int) {
            Effect::InputFileInfo info;
            info.video = true;
            // The one field that differs between cases, so a change in the button or menu comes
            // from the pixel format.
            info.pixelFormat = format;
            info.rate = 30;
            info.scale = 1;
            info.videoFrameCount = 90;
            info.width = 320;
            info.height = 240;
            return std::optional(info);
        };
        const auto effect = make(L"動画ファイル");
        auto& movie = dynamic_cast<Effect::MovieLoad&>(*effect);
        movie.file.path = L"/media/clip.avi";
        std::shared_ptr<Effect::EffectBase> input;
        std::shared_ptr<Effect::EffectBase> output;
        auto block = build(effect, input, output);
        const Component::EffectItemBaseControl* row = block->findItemControl(&movie.file);
        ASSERT_NE(row, nullptr);
        const auto buttons = buttonsOf(*row, L"YUVの設定");
        // Fatal on a mismatch, because front() on an empty vector is undefined.
        ASSERT_EQ(buttons.size(), c.button ? 1u : 0u);
        if (c.button) {
            // Without this, the two entries left from YUY2 would satisfy the size check for ZR48
            // even if its click opened nothing.
            shown.clear();
            buttons.front()->clickCallback(*buttons.front());
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[0].caption, L"YUV色空間");
            EXPECT_EQ(shown[1].caption, L"YUVレンジ");
            EXPECT_EQ(shown[1].enabled, c.rangeEnabled);
        }
        blocks.push_back(std::move(block));
    }
}

// A script effect's first file row and first folder row show their path on hover; later ones do not.
TEST_F(PropertyRowCatalogue, AScriptEffectsFirstFileAndFolderRowsHover)
{
    hooks->findScriptEngine = [](const char*) -> std::shared_ptr<Plugin::ScriptPlugin> { return nullptr; };
    const auto script = std::make_shared<Effect::ScriptFilter>(L"Blur@fx");
    script->createResource();
    // Five declarations: a track, folder d, file a, file b, folder e. The first folder comes
    // before the first file and the second one last, so "first" has to be counted per kind, not
    // over all rows.
    script->loadScript({L"Blur@fx", "--track0:T,0,1,0\n--folder@d:D\n--file@a:A\n--file@b:B\n--folder@e:E\n"},
                       L"/scripts", nullptr, nullptr);
    std::shared_ptr<Effect::EffectBase> input;
    std::shared_ptr<Effect::EffectBase> output;
    auto block = build(script, input, output);
    // Items are keyed by "@local " and the declared variable, so "--folder@d:D" is found as
    // "@local d". at() throws if the declaration made no item.
    const std::vector<Effect::EffectItem*> hovering = {script->scriptItems.at("@local d").get(),
                                                        script->scriptItems.at("@local a").get()};
    int rows = 0;
    for (Effect::EffectItem* item : script->items) {
        SCOPED_TRACE(System::wideToUtf8(item->name));
        const Component::EffectItemBaseControl* row = block->findItemControl(item);
        if (row == nullptr) {
            continue;
        }
        ++rows;
        const bool expected = std::find(hovering.begin(), hovering.end(), item) != hovering.end();
        // Checks both directions: d and a must have a callback, while the track, b and e must not.
        EXPECT_EQ(row->hoverCallback != nullptr, expected);
    }
    // Items without a row are skipped above, so this count keeps the test from passing on missing
    // rows: one track, two folders and two files.
    EXPECT_EQ(rows, 5);
    blocks.push_back(std::move(block));
}

}  // namespace

#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemText.h"

#include "effect/EffectBase.h"
#include "effect/filter/ExpandedColorFilter.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"
#include "tests/effect/filter/ColorReference.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Effect::EffectItemColor;
using Effect::EffectItemText;

enum class TextOp { Write, Read, Older };

struct TextCase {
    const char* what;
    TextOp op;
    std::wstring text;  // the item's text before (Write) or after (Read, Older)
    std::string form;   // the text form written (Write) or read (Read, Older)
    std::wstring key = L"text";
};

TEST(EffectItemTextTest, EscapesAndOlderHexadecimalText)
{
    const std::vector<TextCase> cases = {
        {"line feed, CR LF and a backslash", TextOp::Write, L"a\nb\r\nc\\d", "a\\nb\\nc\\\\d"},
        {"a lone carriage return", TextOp::Write, L"x\ry", "x\\ny"},
        {"written text ends at a zero character", TextOp::Write, std::wstring(L"ab\0cd", 5), "ab"},
        {"escaped breaks and backslash read back", TextOp::Read, L"a\nb\nc\\d", "a\\nb\\nc\\\\d"},
        {"a last single backslash stays", TextOp::Read, L"end\\", "end\\"},
        {"backslash t stays two characters", TextOp::Read, L"a\\tb", "a\\tb"},
        {"a pair is never read twice", TextOp::Read, L"\\n", "\\\\n"},
        {"UTF-8 text", TextOp::Read, L"日本語", "日本語"},
        {"two units, low byte first", TextOp::Older, L"AB", "41004200"},
        {"a short trailing group is ignored", TextOp::Older, L"A", "4100420"},
        {"upper-case digits", TextOp::Older, L"\x30AB", "AB30"},
        {"surrogate pair beyond the BMP", TextOp::Older, L"\U0001F600x", "3dd800de7800"},
        {"lone high surrogate", TextOp::Older, L"\xFFFD" L"A", "3dd84100"},
        {"lone low surrogate", TextOp::Older, L"\xFFFD", "00de"},
        {"zero units are kept", TextOp::Older, std::wstring(L"\0A", 2), "00004100"},
        {"another key reads the escaped form", TextOp::Older, L"41\n", "41\\n", L"テキスト"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Effect::EffectItem*> owner;
        EffectItemText item(owner, L"テキスト", L"前");
        switch (c.op) {
        case TextOp::Write:
            item.text = c.text;
            EXPECT_EQ(item.toString(), c.form);
            break;
        case TextOp::Read:
            item.fromString(c.form);
            EXPECT_EQ(item.text, c.text);
            break;
        case TextOp::Older:
            item.loadVnjValue(c.form, c.key, L"テキスト", false);
            EXPECT_EQ(item.text, c.text);
            break;
        }
    }
}

TEST(EffectItemTextTest, BadHexadecimalPairRaisesAndKeepsTheText)
{
    std::vector<Effect::EffectItem*> owner;
    EffectItemText item(owner, L"テキスト", L"前");
    try {
        item.loadVnjValue("4100zz00", L"text", L"テキスト", false);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "invalid stoi argument");
    }
    EXPECT_EQ(item.text, L"前");
}

struct TrimCase {
    std::wstring before;
    std::wstring after;
    std::wstring keptBefore;
    std::wstring keptAfter;
    std::int32_t prefix;
    std::int32_t suffix;
};

TEST(EffectItemTextTest, TrimCommonPartsAndTheUndoProperty)
{
    const std::vector<TrimCase> cases = {
        {L"abcdef", L"abXdef", L"c", L"X", 2, 3},
        {L"aaa", L"aaaa", L"", L"a", 3, 0},
        {L"aaaa", L"aaa", L"a", L"", 3, 0},
        {L"same", L"same", L"same", L"same", 0, 0},
        {L"", L"abc", L"", L"abc", 0, 0},
        {L"abc", L"", L"abc", L"", 0, 0},
        {L"xyz", L"abc", L"xyz", L"abc", 0, 0},
        {L"一行目\n二行目", L"一行目\n三行目", L"二", L"三", 4, 2},
        {L"abab", L"ab", L"ab", L"", 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before.begin(), c.before.end()) + " / "
                     + std::string(c.after.begin(), c.after.end()));
        std::vector<Effect::EffectItem*> owner;
        EffectItemText live(owner, L"テキスト", c.before);
        auto beforeSnapshot = live.clone();
        live.text = c.after;
        auto afterSnapshot = live.clone();
        auto& before = Effect::EffectItem::to<EffectItemText>(*beforeSnapshot);
        auto& after = Effect::EffectItem::to<EffectItemText>(*afterSnapshot);
        before.trimCommonParts(after);
        EXPECT_EQ(before.text, c.keptBefore);
        EXPECT_EQ(after.text, c.keptAfter);
        EXPECT_EQ(before.prefixLength, c.prefix);
        EXPECT_EQ(before.suffixLength, c.suffix);
        EXPECT_EQ(after.prefixLength, c.prefix);
        EXPECT_EQ(after.suffixLength, c.suffix);
        // Undo and redo through the reduced snapshots.
        live.text = c.before;
        live.assign(after);
        EXPECT_EQ(live.text, c.after);
        live.assign(before);
        EXPECT_EQ(live.text, c.before);
    }
}

enum class ColorOp { Read, ReadAlt, Older, OlderNumber };

struct ColorCase {
    const char* what;
    ColorOp op;
    std::string text;
    std::wstring key;
    // Expected colour and state; the item starts as (10, 20, 30) and unset.
    int red;
    int green;
    int blue;
    bool unset;
    std::string written;
};

TEST(EffectItemColorTest, TextFormsAndOlderKeys)
{
    const std::vector<ColorCase> cases = {
        {"empty text of code 16", ColorOp::Read, "", L"", 0, 0, 0, true, ""},
        {"six digits with spaces around", ColorOp::Read, " ff8000 ", L"", 255, 128, 0, false, "ff8000"},
        {"upper-case digits", ColorOp::Read, "FF8000", L"", 255, 128, 0, false, "ff8000"},
        {"four digits keep the colour", ColorOp::Read, "ff80", L"", 10, 20, 30, false, "0a141e"},
        {"a pair read as far as it holds digits", ColorOp::Read, "f 8000", L"", 15, 128, 0, false, "0f8000"},
        {"decimal number", ColorOp::ReadAlt, "16744448", L"", 255, 128, 0, false, "ff8000"},
        {"not a number falls back to hex", ColorOp::ReadAlt, "ff8000", L"", 255, 128, 0, false, "ff8000"},
        {"no_ with 0 changes nothing", ColorOp::Older, "0", L"no_color", 10, 20, 30, true, ""},
        {"no_ with 1 leaves the colour unset", ColorOp::Older, "1", L"no_color", 0, 0, 0, true, ""},
        {"color_yc white", ColorOp::Older, "001000000000", L"color_yc", 255, 255, 255, false, "ffffff"},
        {"color_yc clamps", ColorOp::Older, "000000000010", L"color_yc2", 255, 0, 0, false, "ff0000"},
        {"color_yc of another length", ColorOp::Older, "0010", L"color_yc", 10, 20, 30, true, ""},
        {"other key, number flag", ColorOp::OlderNumber, "255", L"color", 0, 0, 255, false, "0000ff"},
        {"other key, number flag, hex text", ColorOp::OlderNumber, "ff0000", L"color", 255, 0, 0, false, "ff0000"},
        {"leading digits count as a number", ColorOp::OlderNumber, "00ff00", L"color", 0, 0, 0, false, "000000"},
        {"other key, hex text", ColorOp::Older, "0000ff", L"color", 0, 0, 255, false, "0000ff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Effect::EffectItem*> owner;
        EffectItemColor item(owner, L"光色", 10, 20, 30, true, Effect::EffectItemType::ColorOptional);
        switch (c.op) {
        case ColorOp::Read: item.fromString(c.text); break;
        case ColorOp::ReadAlt: item.fromStringAlt(c.text); break;
        case ColorOp::Older: item.loadVnjValue(c.text, c.key, L"グロー", false); break;
        case ColorOp::OlderNumber: item.loadVnjValue(c.text, c.key, L"グロー", true); break;
        }
        EXPECT_EQ(item.red, c.red);
        EXPECT_EQ(item.green, c.green);
        EXPECT_EQ(item.blue, c.blue);
        EXPECT_EQ(item.unset, c.unset);
        EXPECT_EQ(item.toString(), c.written);
    }
}

TEST(EffectItemColorTest, RejectedTextsRaiseAndKeepTheItem)
{
    const struct {
        const char* text;
        std::wstring key;
        const char* message;
    } cases[] = {
        {"   ", L"", "RGB argument is invalid."},
        {"zz8000", L"", "invalid stoi argument"},
        {"abc", L"no_color", "invalid stoi argument"},
        {"0010zz000000", L"color_yc", "invalid stoi argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Effect::EffectItem*> owner;
        EffectItemColor item(owner, L"色", 10, 20, 30, true);
        try {
            if (c.key.empty()) {
                item.fromString(c.text);
            } else {
                item.loadVnjValue(c.text, c.key, L"グロー", false);
            }
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr(c.message));
        }
        EXPECT_EQ(item.toString(), "");
        item.unset = false;
        EXPECT_EQ(item.toString(), "0a141e");
    }
}

// Effects of an object chain for the extended-colour lookup.
class Chain : public Effect::EffectBase {
public:
    Chain(const wchar_t* name, std::uint8_t kind) : EffectBase(name, kind, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return {}; }
    EffectItemColor first{items, L"色", 10, 0, 0};
    Effect::EffectItemText text{items, L"テキスト", L""};
    EffectItemColor second{items, L"影・縁色", 20, 0, 0, true, Effect::EffectItemType::ColorOptional};
};

// The expanded-colour flag under another name: no expanded colour.
class Marked : public Effect::EffectBase {
public:
    Marked() : EffectBase(L"色設定", 3, 1) { extendedColor = true; }
    std::shared_ptr<EffectBase> create() override { return {}; }
};

std::shared_ptr<Effect::EffectBase> expanded(double red)
{
    auto effect = std::make_shared<Effect::ExpandedColorFilter>();
    effect->red.setValueAt(red, 0);
    return effect;
}

class Plain : public Effect::EffectBase {
public:
    Plain() : EffectBase(L"標準描画", Effect::EffectKind::Output, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return {}; }
};

struct ChainCase {
    const char* what;
    std::uint8_t ownerKind;
    // After the owner: 'o' plain output, 'e' extended colour, 'n' extended flag under another name.
    std::string after;
    bool contextMark;
    float firstRed;
    float secondRed;
};

TEST(EffectItemColorTest, GetColorFollowsExtendedColorRuns)
{
    const float own1 = 10 / 255.0f;
    const float own2 = 20 / 255.0f;
    const std::vector<ChainCase> cases = {
        {"no mark in the context", Effect::EffectKind::Filter, "ee", false, own1, own2},
        {"filter owner: the next two supply", Effect::EffectKind::Filter, "ee", true, 0.0f, 0.2f},
        {"input owner: one further", Effect::EffectKind::Input, "oee", true, 0.0f, 0.2f},
        {"input owner: its output is skipped", Effect::EffectKind::Input, "ee", true, 0.2f, own2},
        {"run ends early", Effect::EffectKind::Filter, "eo", true, 0.0f, own2},
        {"one behind another effect", Effect::EffectKind::Filter, "oe", true, own1, own2},
        {"run broken by another name", Effect::EffectKind::Filter, "ne", true, own1, own2},
        {"nothing follows", Effect::EffectKind::Filter, "", true, own1, own2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto object = std::make_shared<Edit::Object>(0, 0, 0);
        auto owner = std::make_shared<Chain>(L"テキスト", c.ownerKind);
        object->effects.list.push_back(owner);
        double red = 0.0;
        for (const char kind : c.after) {
            if (kind == 'o') {
                object->effects.list.push_back(std::make_shared<Plain>());
            } else {
                object->effects.list.push_back(kind == 'e' ? expanded(red) : std::make_shared<Marked>());
                red += 51.0;
            }
        }
        Render::RenderVideoTargetObject context;
        context.object = object;
        context.extendedColor = c.contextMark;
        const Media::ColorF first = owner->first.getColor(&context);
        const Media::ColorF second = owner->second.getColor(&context);
        EXPECT_FLOAT_EQ(first.r, c.firstRed);
        EXPECT_FLOAT_EQ(second.r, c.secondRed);
        EXPECT_FLOAT_EQ(first.a, 1.0f);
    }
}

TEST(EffectItemColorTest, GetColorWithoutContextOrOwnerGivesTheItemsColour)
{
    std::vector<Effect::EffectItem*> owner;
    EffectItemColor item(owner, L"色", 255, 128, 0, true);
    const Media::ColorF own = item.getColor(nullptr);
    EXPECT_FLOAT_EQ(own.r, 1.0f);
    EXPECT_FLOAT_EQ(own.g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(own.b, 0.0f);
    EXPECT_FLOAT_EQ(own.a, 1.0f);
    // An item of no effect in the chain.
    Render::RenderVideoTargetObject context;
    context.object = std::make_shared<Edit::Object>(0, 0, 0);
    context.object->effects.list.push_back(expanded(178.0));
    context.extendedColor = true;
    EXPECT_FLOAT_EQ(item.getColor(&context).r, 1.0f);
}

TEST(EffectItemColorTest, AMovingExpandedColourIsReadAtTheContextsFrameHalvesAwayFromZero)
{
    auto owner = std::make_shared<Chain>(L"単色化", Effect::EffectKind::Filter);
    ColorReference::RisingRed rising;
    Render::RenderVideoTargetObject context;
    const struct {
        std::int32_t frame;
        std::uint8_t red;
    } rows[] = {{0, 0}, {15, 128}, {5, 43}, {30, 255}};
    for (const auto& row : rows) {
        rising.place(context, owner, row.frame);
        EXPECT_EQ(Effect::ExpandedColorFilter::resolveColor(context, owner->first).r, row.red) << row.frame;
        EXPECT_FLOAT_EQ(owner->first.getColor(&context).r, row.red / 255.0f) << row.frame;
        EXPECT_FLOAT_EQ(owner->first.getColor(&context).g, 1.0f);
    }
}

}  // namespace

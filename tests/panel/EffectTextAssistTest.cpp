/*
 * Checks the text functions behind tag editing: finding a tag, inserting one, choosing a field,
 * changing relative values and reading a word list. They work on strings and on
 * EffectTextEditState, which keeps text, caret, anchor and selection together, so no panel is
 * needed. Positions count from 0. A selection's end lies behind its last character, whereas a
 * found tag ends at the index of its closing bracket.
 */
#include "panel/tool/EffectTextAssist.h"

#include <gtest/gtest.h>

#include "core/Text.h"

namespace effect_text_assist_test {

namespace {

namespace Assist = Component::EffectTextAssist;
using Component::EffectTextEditState;

std::string narrow(const std::wstring& text)
{
    return System::wideToUtf8(text);
}

// A negative bound stands for the caret, so stateOf(L"xy", 1) has an empty selection at 1.
EffectTextEditState stateOf(const wchar_t* text, std::int32_t caret, std::int32_t begin = -1, std::int32_t end = -1)
{
    EffectTextEditState state;
    state.text = text;
    state.caret = state.anchor = caret;
    state.selectBegin = begin < 0 ? caret : begin;
    state.selectEnd = end < 0 ? caret : end;
    return state;
}

// Both brackets count as inside: in <#ff0000>abc position 8 finds the tag and 9 does not. A line
// break or another opening bracket before the closing one means no tag.
TEST(EffectTextAssistTest, FindTagNeedsBothBracketsOnOneLine)
{
    const struct {
        const wchar_t* text;
        std::int32_t position;
        std::int32_t begin, end;  // begin -1: no tag
        wchar_t letter;
    } cases[] = {
        {L"<#ff0000>abc", 3, 0, 8, L'#'},
        {L"<#ff0000>abc", 0, 0, 8, L'#'},
        {L"<#ff0000>abc", 8, 0, 8, L'#'},
        {L"<#ff0000>abc", 9, -1, 0, 0},
        {L"a<s10>b", 3, 1, 5, L's'},
        {L"<#ff\n00>", 2, -1, 0, 0},
        {L"<#ff", 2, -1, 0, 0},
        {L"<a<b>", 1, -1, 0, 0},
        {L"<p1>", 4, -1, 0, 0},
        {L"x>y<", 1, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << narrow(c.text) << " at " << c.position);
        const auto tag = Assist::findTag(c.text, c.position);
        ASSERT_EQ(tag.has_value(), c.begin >= 0);
        if (tag) {
            EXPECT_EQ(tag->begin, c.begin);
            EXPECT_EQ(tag->end, c.end);
            EXPECT_EQ(tag->letter, c.letter);
        }
    }
}

// What is selected depends on the tag. In case a the tag goes in at 1, so its parameter covers 3
// to 9; c and d select the inner text, f the wrapped text and g the inserted text itself.
TEST(EffectTextAssistTest, InsertTagSelectsWhatIsEditedNext)
{
    const struct {
        const char* rule;
        EffectTextEditState before;
        const wchar_t* open;
        // Without a close the selection is not wrapped: the tag goes in front of bc and is itself
        // selected, 1 to 4.
        const wchar_t* close;
        const wchar_t* text;
        std::int32_t caret, begin, end;
    } cases[] = {
        {"a", stateOf(L"xy", 1), L"<#ff0000>", L"", L"x<#ff0000>y", 3, 3, 9},
        {"a, empty parameter", stateOf(L"", 0), L"<#>", L">", L"<#>", 2, 2, 2},
        {"b", stateOf(L"xy", 1), L"<gx12>", L"", L"x<gx12>y", 4, 4, 6},
        {"c", stateOf(L"", 0), L"<?abc?>", L"", L"<?abc?>", 2, 2, 5},
        {"d", stateOf(L"", 0), L"<//note//>", L"", L"<//note//>", 3, 3, 7},
        {"e", stateOf(L"abc", 3, 0, 3), L"</>", L"<!x>yy</>", L"</>abc<!x>yy</>", 9, 9, 12},
        {"f", stateOf(L"abcd", 3, 1, 3), L"<b>", L"</b>", L"a<b>bc</b>d", 4, 4, 6},
        {"f without close is g", stateOf(L"abcd", 3, 1, 3), L"<b>", L"", L"a<b>bcd", 1, 1, 4},
        {"g", stateOf(L"ab", 1), L"hello", L"", L"ahellob", 1, 1, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        EffectTextEditState state = c.before;
        Assist::insertTag(state, c.open, c.close);
        EXPECT_EQ(narrow(state.text), narrow(c.text));
        EXPECT_EQ(state.caret, c.caret);
        EXPECT_EQ(state.anchor, c.caret);
        EXPECT_EQ(state.selectBegin, c.begin);
        EXPECT_EQ(state.selectEnd, c.end);
    }
}

// The letter decides which fields count: here the first two of #, the second of s and the first of
// @ and $. At 11 in <#ff0000,00ff00> the second field is selected, 9 to 15.
TEST(EffectTextAssistTest, PopUpsServeOnlyTheirFields)
{
    const struct {
        const wchar_t* text;
        std::int32_t caret;
        bool shown;
        std::int32_t begin, end;
    } cases[] = {
        {L"<#ff0000,00ff00>", 3, true, 2, 8},
        {L"<#ff0000,00ff00>", 11, true, 9, 15},
        {L"<#1,2,3>", 7, false, 0, 0},
        {L"<#>", 2, true, 2, 2},
        {L"<s10,Font>", 2, false, 0, 0},
        {L"<s10,Font>", 6, true, 5, 9},
        {L"<@Font>", 3, true, 2, 6},
        {L"<@Font,x>", 8, false, 0, 0},
        {L"<$preset>", 4, true, 2, 8},
        {L"<p1,2>", 2, false, 0, 0},
        {L"plain", 2, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << narrow(c.text) << " at " << c.caret);
        EffectTextEditState state = stateOf(c.text, c.caret);
        ASSERT_EQ(Assist::selectTagField(state), c.shown);
        if (c.shown) {
            EXPECT_EQ(state.selectBegin, c.begin);
            EXPECT_EQ(state.selectEnd, c.end);
        }
    }
}

// A field changes if the letter matches and it is a signed number whose sum stays in range.
// Otherwise the text is kept, as with 2147483647 plus 1, which does not fit in a signed 32-bit
// value.
TEST(EffectTextAssistTest, AddTagValueChangesOnlyRelativeFields)
{
    const struct {
        const wchar_t* text;
        wchar_t letter;
        std::int32_t n, delta;
        const wchar_t* after;
        // The growth of the text in characters: +0 to -12 gives 1, but -1 to +2 gives 0, so 0 does
        // not mean that nothing changed.
        std::int32_t change;
    } cases[] = {
        {L"<p+0,+0>", L'p', 0, 1, L"<p+1,+0>", 0},
        {L"<p+0,+0>", L'p', 1, -12, L"<p+0,-12>", 1},
        {L"<p-1,+0>", L'p', 0, 3, L"<p+2,+0>", 0},
        // Fewer fields: the last one.
        {L"<p+5>", L'p', 1, 2, L"<p+7>", 0},
        {L"<s+9>", L's', 0, 1, L"<s+10>", 1},
        {L"<p10,+0>", L'p', 0, 1, L"<p10,+0>", 0},
        {L"<p+0,+0>", L's', 0, 1, L"<p+0,+0>", 0},
        {L"<p+x,+0>", L'p', 0, 1, L"<p+x,+0>", 0},
        {L"<p+,+0>", L'p', 0, 1, L"<p+,+0>", 0},
        {L"<p+2147483647>", L'p', 0, 1, L"<p+2147483647>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.text));
        std::wstring text = c.text;
        EXPECT_EQ(Assist::addTagValue(text, c.letter, c.n, c.delta, 2), c.change);
        EXPECT_EQ(narrow(text), narrow(c.after));
    }
}

// The first press wraps the selection, later ones add to the same pair. The closing tag has the
// opposite values, which cancel the shift for the text behind it.
TEST(EffectTextAssistTest, PressesAccumulateInOnePairOfTags)
{
    EffectTextEditState state = stateOf(L"Hello", 5, 0, 5);
    ASSERT_TRUE(Assist::adjustPositionTag(state, 1, 0));
    ASSERT_TRUE(Assist::adjustPositionTag(state, 1, 0));
    EXPECT_EQ(narrow(state.text), "<p+2,+0>Hello<p-2,+0>");
    EXPECT_EQ(state.selectBegin, 8);
    EXPECT_EQ(state.selectEnd, 13);
    EXPECT_EQ(state.caret, 13);
    ASSERT_TRUE(Assist::adjustPositionTag(state, 0, -1));
    EXPECT_EQ(narrow(state.text), "<p+2,-1>Hello<p-2,+1>");
    ASSERT_TRUE(Assist::adjustPositionTag(state, -12, 0));
    EXPECT_EQ(narrow(state.text), "<p-10,-1>Hello<p+10,+1>");
    // 2 - 12 = -10 makes the opening tag 9 characters long instead of 8, and the selection moves
    // with it.
    EXPECT_EQ(state.selectBegin, 9);
    EXPECT_EQ(state.selectEnd, 14);

    EffectTextEditState size = stateOf(L"ab", 0, 0, 1);
    ASSERT_TRUE(Assist::adjustSizeTag(size, 1));
    ASSERT_TRUE(Assist::adjustSizeTag(size, 9));
    EXPECT_EQ(narrow(size.text), "<s+10>a<s-10>b");
    EXPECT_EQ(size.selectBegin, 6);
    EXPECT_EQ(size.selectEnd, 7);

    EffectTextEditState none = stateOf(L"ab", 1);
    EXPECT_FALSE(Assist::adjustPositionTag(none, 1, 0));
    EXPECT_EQ(narrow(none.text), "ab");
}

// The first {} splits a text into before and after and later ones are just removed, so <s{}>x{}y
// gives <s and >xy. A backslash with n becomes a line break, and lines without a bar give no
// entry.
TEST(EffectTextAssistTest, WordListKeepsTheLinesThatGiveSnippets)
{
    const auto entries = Assist::parseWordList(";comment\n\nonly\nlabel|text\\nline\ncolour|<#{}>\n"
                                               "wrap|<s{}>x{}y\nthree|a\\nb|c\\n|ignored\ntrail|t|\r\nbad|\xff\n");
    const struct {
        const wchar_t* label;
        const wchar_t* text;
        // A third field is used as after and a fourth is ignored. Invalid UTF-8 gives an empty
        // text but keeps the entry.
        const wchar_t* after;
        const wchar_t* before;
    } expected[] = {
        {L"label", L"text\nline", L"", L""}, {L"colour", L"<#>", L">", L"<#"}, {L"wrap", L"<s>xy", L">xy", L"<s"},
        {L"three", L"a\nb", L"c\n", L""},    {L"trail", L"t", L"", L""},       {L"bad", L"", L"", L""},
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(narrow(entries[i].label), narrow(expected[i].label));
        EXPECT_EQ(narrow(entries[i].text), narrow(expected[i].text));
        EXPECT_EQ(narrow(entries[i].after), narrow(expected[i].after));
        EXPECT_EQ(narrow(entries[i].before), narrow(expected[i].before));
    }
    EXPECT_TRUE(Assist::parseWordList("").empty());
}

}  // namespace

}  // namespace effect_text_assist_test

/*
 * Pins down the name a text effect shows: a shortened form of its text, or the effect's own name
 * when the text is empty. The shortened form is kept after the first request, until an event of
 * kind 1 or 7 or the changed flag drops it. The last test adds a language table and shows that it
 * applies to the effect's name and not to the user's text.
 */
#include "effect/object/TextInput.h"

#include "core/FileName.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "effect/EffectEvent.h"
#include "InstallFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Control characters are replaced one for one, and the limit of 100 counts the result. In the row
// with a break and a long text, "x", the return mark and 98 more characters make 100, and the dots
// come on top.
TEST(TextInputNameTest, TheShownNameOfATextIsItsPlainShortForm)
{
    const std::wstring hundred(100, L'あ');
    struct Row {
        const char* name;
        std::wstring text;
        std::wstring shown;
    };
    const Row rows[] = {
        {"plain and short: unchanged", L"abc あいう", L"abc あいう"},
        {"exactly 100 characters: unchanged", hundred, hundred},
        {"101 characters: cut with dots", hundred + L"い", hundred + L"..."},
        {"a line feed becomes the return mark", L"a\nb", L"a\u23CEb"},
        {"other control characters become blanks", L"a\r\tb\x7F" L"c\x85", L"a  b c "},
        {"a long text with a break: both rules", L"x\n" + hundred, L"x\u23CE" + hundred.substr(0, 98) + L"..."},
        {"a break past the cut is not shown", hundred + L"\n", hundred + L"..."},
        {"a character outside the basic plane counts once", L"\U0001F600" + hundred.substr(0, 99),
         L"\U0001F600" + hundred.substr(0, 99)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new effect for each row, so no name kept from the row before can answer.
        Effect::TextInput effect;
        effect.text.text = row.text;
        EXPECT_EQ(Effect::TextInput::shortenText(row.text), row.shown);
        EXPECT_EQ(effect.getDisplayName(), row.shown);
    }
}

TEST(TextInputNameTest, TheNameIsKeptUntilAnEventOrAnUndoReplacesIt)
{
    Effect::TextInput effect;
    // This name does not block later text: once text is there, the next request shows it without
    // an event.
    EXPECT_EQ(effect.getDisplayName(), L"テキスト");
    effect.text.text = L"abc";
    EXPECT_EQ(effect.getDisplayName(), L"abc");

    // A write without an event keeps the shown name.
    effect.text.text = L"abd";
    EXPECT_EQ(effect.getDisplayName(), L"abc");

    // Kinds 1 and 7 drop it; the others leave it and are not taken.
    const struct {
        std::int32_t kind;
        bool taken;
    } kinds[] = {{1, true}, {7, true}, {3, false}, {6, false}, {100, false}, {0, false}, {-1, false}};
    for (const auto& row : kinds) {
        SCOPED_TRACE(row.kind);
        // Taken before the write, because a refused kind must still show the older name. After
        // kind 7 the name is "kind 7", and it stays so through all the rows that follow.
        const std::wstring before = effect.getDisplayName();
        effect.text.text = L"kind " + std::to_wstring(row.kind);
        Effect::EffectEvent event{};
        event.kind = row.kind;
        event.argument.pointer = &effect.text;
        EXPECT_EQ(effect.onEffectEvent(event), row.taken);
        EXPECT_EQ(effect.getDisplayName(), row.taken ? effect.text.text : before);
    }

    // Values put back by the framework (undo, redo) mark the effect changed.
    effect.text.text = L"restored";
    effect.changed = true;
    EXPECT_EQ(effect.getDisplayName(), L"restored");
    // Asking for the name uses the flag up, so the next request can answer from the kept name.
    EXPECT_FALSE(effect.changed);

    // Back to empty: the effect's name again, whatever was cached.
    effect.text.text.clear();
    EXPECT_EQ(effect.getDisplayName(), L"テキスト");
}

TEST(TextInputNameTest, EveryOperationHasItsBody)
{
    Effect::TextInput effect;
    EXPECT_TRUE(effect.declaredOperations()->pending().empty());
}

// An empty text shows the effect's name through the language table; a text is shown as it is.
TEST(TextInputNameTest, OnlyTheEffectsNameIsTranslated)
{
    // The folder, the language file and the Language setting are all in place before the translate
    // service is created.
    TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
    const fs::path languages(System::wideToUtf8(System::FileName::expandedPath(L"%Language%")));
    fs::create_directories(languages);
    // The entry for abc is a trap: a text of "abc" must not come back as "ABC". The temporary
    // stream closes at the end of the statement, so the file is complete before it is read.
    std::ofstream(languages / "English.vnl2") << "[Effect]\nテキスト=Text\nabc=ABC\n";
    auto settings = std::make_unique<System::Singleton<Setting::SettingService>>();
    Setting::getUserSettingStore()->getValue("Translate", "Language").text = "English";
    auto translate = std::make_unique<System::Singleton<Translate::TranslateService>>();
    // Without an active table the checks below would fail for a reason that has nothing to do with
    // the name.
    ASSERT_TRUE(Translate::TranslateService::isActive());
    {
        Effect::TextInput effect;
        EXPECT_EQ(effect.getDisplayName(), L"Text");
        effect.text.text = L"abc";
        EXPECT_EQ(effect.getDisplayName(), L"abc");
    }
    // Taken down in reverse order of creation, after the effect has left its scope.
    translate.reset();
    settings.reset();
    System::FileName::resetVariableList();
}

}  // namespace

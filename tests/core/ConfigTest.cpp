/*
 * Checks how settings move between an owner's variables and an in-memory ini store. A parameter
 * ties a variable to a key and a default within a section; loading fills the variables from the
 * store and saving writes them back as text. A storage object does both for a scope, loading when
 * it is made and saving when it is destroyed. The tests cover unreadable text, missing keys and
 * sections, shared section names and a section without a name.
 */
#include "core/Config.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/IniFile.h"

namespace {

using System::IniFile;
namespace Config = System::Config;

struct IntCase {
    std::optional<std::string> stored;  // nullopt: key missing
    int expected;
};

class ConfigIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(ConfigIntTest, LoadsTheStoredTextOrTheDefault)
{
    IniFile store;
    // Runs for every row, so the nullopt row differs from the others only in having no text under
    // the key.
    store.getSectionMap("Owner");
    if (GetParam().stored) {
        store.getValue("Owner", "Value").text = *GetParam().stored;
    }
    Config::Section section("Owner");
    // No row expects -1, so a load that leaves the variable alone is noticed.
    int value = -1;
    Config::Int parameter(section, "Value", value, 100);
    section.load(store);
    EXPECT_EQ(value, GetParam().expected);
}

// Leading blanks are skipped and digits are read up to the first other character, so "12px" gives
// 12. A number too large for an int gives the default and is not cut to the limit.
INSTANTIATE_TEST_SUITE_P(Table, ConfigIntTest,
                         testing::Values(IntCase{"250", 250}, IntCase{"abc", 100}, IntCase{"12px", 12},
                                         IntCase{"99999999999", 100}, IntCase{"", 100}, IntCase{" -3", -3},
                                         IntCase{std::nullopt, 100}));

TEST(ConfigTest, FloatReadsPrefixAndSavesSixDecimals)
{
    IniFile store;
    // The exponent belongs to the number, so this is 100 and not 1.
    store.getValue("Owner", "Tempo").text = "1e2";
    store.getValue("Owner", "Bad").text = "x";
    Config::Section section("Owner");
    float tempo = 0.0f;
    float bad = 0.0f;
    Config::Float tempoParameter(section, "Tempo", tempo, 120.0f);
    Config::Float badParameter(section, "Bad", bad, 120.0f);
    section.load(store);
    EXPECT_EQ(tempo, 100.0f);
    EXPECT_EQ(bad, 120.0f);

    tempo = 0.5f;
    bad = 120.0f;
    section.save(store);
    EXPECT_EQ(store.getValue("Owner", "Tempo").text, "0.500000");
    EXPECT_EQ(store.getValue("Owner", "Bad").text, "120.000000");
}

TEST(ConfigTest, StringRoundTripsAndReplacesIllFormedBytes)
{
    IniFile store;
    Config::Section section("Font");
    std::wstring family;
    Config::String parameter(section, "Family", family, L"Yu Gothic UI");
    section.load(store);
    EXPECT_EQ(family, L"Yu Gothic UI");
    family = L"ゴシック";
    section.save(store);
    EXPECT_EQ(store.getValue("Font", "Family").text, "ゴシック");
    // C3 opens a two-byte UTF-8 sequence that never ends. It becomes one U+FFFD and the "a" before
    // it is kept.
    store.getValue("Font", "Family").text = "a\xC3";
    section.load(store);
    EXPECT_EQ(family, L"a\uFFFD");
}

TEST(ConfigTest, MissingSectionResetsEvenOwnerInitialValues)
{
    IniFile store;
    store.getValue("Other", "Width").text = "5";
    Config::Section section("Owner");
    // Neither the default nor the stored "5" of the other section, so a load that left the owner's
    // initial value in place would show.
    int width = 7;
    Config::Int parameter(section, "Width", width, 1920);
    section.load(store);
    EXPECT_EQ(width, 1920);
    EXPECT_FALSE(store.hasSection("Owner"));
}

TEST(ConfigTest, SharedSectionNameKeepsBothOwnersKeys)
{
    IniFile store;
    store.getValue("Edit", "Foreign").text = "kept";
    {
        Config::Section first("Edit");
        int a = 1;
        Config::Int aParameter(first, "A", a, 0);
        // Declared last, so it is destroyed first and saves while the section, the parameter and
        // the variable still exist. Keep this order in any scope that uses a storage.
        Config::SectionStorage storage(first, &store);
        a = 11;
    }
    {
        Config::Section second("Edit");
        int b = 2;
        Config::Int bParameter(second, "B", b, 0);
        // This section knows only B, so its save must add to the stored section and not replace
        // it, or A and Foreign would be lost.
        Config::SectionStorage storage(second, &store);
        b = 22;
    }
    EXPECT_EQ(store.getValue("Edit", "A").text, "11");
    EXPECT_EQ(store.getValue("Edit", "B").text, "22");
    EXPECT_EQ(store.getValue("Edit", "Foreign").text, "kept");
}

TEST(ConfigTest, NullNameNeitherLoadsNorSaves)
{
    IniFile store;
    Config::Section section;
    int value = 7;
    Config::Int parameter(section, "Value", value, 100);
    {
        Config::SectionStorage storage(section, &store);
        EXPECT_EQ(value, 7);
    }
    // Looked at after the storage has ended, so it covers the save as well as the load.
    EXPECT_TRUE(store.getSections().empty());
}

TEST(ConfigTest, StorageLoadsAtOnceAndSavesAtItsEnd)
{
    IniFile store;
    store.getValue("Undo", "UndoMax").text = "30";
    Config::Section section("Undo");
    int undoMax = 0;
    Config::Int parameter(section, "UndoMax", undoMax, 100);
    {
        Config::SectionStorage storage(section, &store);
        EXPECT_EQ(undoMax, 30);
        undoMax = 1920;
    }
    EXPECT_EQ(store.getValue("Undo", "UndoMax").text, "1920");
    EXPECT_EQ(section.parameters.size(), 1u);
}

}  // namespace

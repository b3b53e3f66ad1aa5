/*
 * Tests the fixed tables and shared objects that other code looks up: colour names, module labels,
 * zoom levels, file filter texts, the shared empty INI results and a text buffer for each thread.
 * The table tests pin order as well as content, since entries are reached by index. The last two
 * tests check identity instead: that failed lookups return the shared objects themselves, and that
 * threads do not see each other's buffer.
 */
#include "core/StartupTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "core/IniFile.h"

namespace {

TEST(StartupTablesTest, NamedColorsInOrder)
{
    const auto& colors = System::namedColors();
    const wchar_t* names[] = {L"white", L"red", L"yellow", L"green", L"aqua", L"blue", L"magenta", L"black"};
    // Row i belongs to names[i], so both arrays have to change together.
    const float rgb[8][3] = {{1, 1, 1}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {0, 0, 0}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(std::wstring(colors[i].name), names[i]);
        EXPECT_EQ(colors[i].red, rgb[i][0]);
        EXPECT_EQ(colors[i].green, rgb[i][1]);
        EXPECT_EQ(colors[i].blue, rgb[i][2]);
        EXPECT_EQ(colors[i].alpha, 1.0f);
    }
}

TEST(StartupTablesTest, ModuleTypeLabels)
{
    const auto& labels = System::moduleTypeLabels();
    EXPECT_EQ(labels[0], L"");
    EXPECT_EQ(labels[1], L"フィルタ効果");
    EXPECT_EQ(labels[4], L"トラックバー");
    EXPECT_EQ(labels[5], L"スクリプトモジュール");
    EXPECT_EQ(labels[9], L"汎用プラグイン");
    // Starts at 1 because label 0 is deliberately empty, as checked above.
    for (std::size_t i = 1; i < labels.size(); ++i) {
        EXPECT_FALSE(labels[i].empty()) << i;
    }
}

TEST(StartupTablesTest, FrameZoomLevelsAscendFrom20To100000)
{
    const auto& levels = System::frameZoomLevels();
    ASSERT_EQ(levels.size(), 27u);
    EXPECT_EQ(levels.front(), 20);
    EXPECT_EQ(levels.back(), 100000);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
    // is_sorted accepts equal neighbours; finding no adjacent pair makes the order strictly
    // ascending, so each step changes the zoom.
    EXPECT_EQ(std::adjacent_find(levels.begin(), levels.end()), levels.end());
    // A step of +1 from 100 lands on 150.
    const auto at = std::find(levels.begin(), levels.end(), 100);
    // Fatal because the next check dereferences the iterator. Reading one further is valid since
    // the last level is 100000, not 100.
    ASSERT_NE(at, levels.end());
    EXPECT_EQ(*(at + 1), 150);
}

TEST(StartupTablesTest, FilterDescriptions)
{
    EXPECT_EQ(std::wstring(System::FilterDescription::kProject), L"ProjectFile (*.vnp2)");
    EXPECT_EQ(std::wstring(System::FilterDescription::kScene), L"SceneFile (*.scene)");
    EXPECT_EQ(std::wstring(System::FilterDescription::kObject), L"ObjectFile (*.object)");
    EXPECT_EQ(std::wstring(System::FilterDescription::kAll), L"AllFile (*.*)");
}

TEST(StartupTablesTest, SharedEmptiesAreWhatLookupsReturn)
{
    System::IniFile ini;
    const auto section = ini.getSection("missing");
    // Addresses are compared, not contents: a lookup that finds nothing has to refer to the shared
    // empty object instead of a temporary copy.
    EXPECT_EQ(&section.map(), &System::sharedEmptySection());
    EXPECT_EQ(&section.findValue("k"), &System::sharedEmptyValue());
    EXPECT_TRUE(System::sharedEmptyValue().text.empty());
    EXPECT_EQ(System::sharedEmptyValue().line, 0);
}

TEST(StartupTablesTest, ThreadTextBufferIsPerThread)
{
    System::threadTextBuffer() = "main";
    std::string seen = "unset";
    // The join makes it valid to read seen afterwards, since the worker has finished writing it.
    std::thread([&] {
        seen = System::threadTextBuffer();
        System::threadTextBuffer() = "worker";
    }).join();
    // A new thread starts with an empty buffer even though the main thread has already filled its
    // own.
    EXPECT_EQ(seen, "");
    EXPECT_EQ(System::threadTextBuffer(), "main");
}

}  // namespace

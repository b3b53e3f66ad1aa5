/*
 * Hands out shared constants and fallback objects by reference from function-local statics. Each
 * is built on the first call to its function, which the language makes thread-safe, so start-up
 * code can use them whatever the order of static initialization. threadTextBuffer differs in
 * giving every thread a separate object.
 */
#include "core/StartupTables.h"

namespace System {

const std::array<NamedColor, 8>& namedColors()
{
    static const std::array<NamedColor, 8> colors = {{
        {1.0f, 1.0f, 1.0f, 1.0f, L"white"},
        {1.0f, 0.0f, 0.0f, 1.0f, L"red"},
        {1.0f, 1.0f, 0.0f, 1.0f, L"yellow"},
        {0.0f, 1.0f, 0.0f, 1.0f, L"green"},
        {0.0f, 1.0f, 1.0f, 1.0f, L"aqua"},
        {0.0f, 0.0f, 1.0f, 1.0f, L"blue"},
        {1.0f, 0.0f, 1.0f, 1.0f, L"magenta"},
        {0.0f, 0.0f, 0.0f, 1.0f, L"black"},
    }};
    return colors;
}

const std::array<std::wstring, 10>& moduleTypeLabels()
{
    // The position is the module type, so an entry inserted in the middle would relabel the types
    // after it.
    static const std::array<std::wstring, 10> labels = {
        L"",
        L"フィルタ効果",
        L"オブジェクト",
        L"カメラ効果",
        L"トラックバー",
        L"スクリプトモジュール",
        L"入力プラグイン",
        L"出力プラグイン",
        L"フィルタプラグイン",
        L"汎用プラグイン",
    };
    return labels;
}

const std::vector<std::int32_t>& frameZoomLevels()
{
    static const std::vector<std::int32_t> levels = {
        20,    30,    40,    50,    75,    100,   150,   200,   300,    400,   500,   750,   1000,  1500,
        2000,  3000,  4000,  5000,  7500,  10000, 15000, 20000, 30000,  40000, 50000, 75000, 100000,
    };
    return levels;
}

namespace FilterDescription {
const wchar_t* const kProject = L"ProjectFile (*.vnp2)";
const wchar_t* const kScene = L"SceneFile (*.scene)";
const wchar_t* const kObject = L"ObjectFile (*.object)";
const wchar_t* const kAll = L"AllFile (*.*)";
}  // namespace FilterDescription

std::string& threadTextBuffer()
{
    // The buffer is destroyed with its thread, so the reference must not outlive it.
    thread_local std::string buffer;
    return buffer;
}

// All callers get the same object, so one inserted key would turn up in later lookups that found
// nothing.
IniFile::SectionMap& sharedEmptySection()
{
    // Lookups hand it out for reading only; nothing may insert into it.
    static IniFile::SectionMap section;
    return section;
}

const std::string& sharedEmptySectionName()
{
    static const std::string name;
    return name;
}

const IniFile::VALUE& sharedEmptyValue()
{
    static const IniFile::VALUE value;
    return value;
}

}  // namespace System

/*
 * Keeps the palettes of the "%Default%" folder in memory by name, and derives the preset colours
 * from their named entries. Loading, creating and renaming rebuild the palettes and then the
 * presets, because the presets are read from the palettes; changing a colour or its name saves the
 * palette and rebuilds the presets alone. Rebuilds after an edit go through runPaletteTransaction,
 * which puts them in an update section once the edit service exists.
 */
#include "effect/PaletteManager.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/Exception.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectHooks.h"
#include "platform/os/PosixFile.h"
#include "project/EditService.h"

namespace Effect {

namespace {

// With a hook set, the text goes to the hook alone; the log is the fallback.
void showError(const std::wstring& text)
{
    if (const auto& hook = effectHooks().showError) {
        hook(text);
    } else {
        System::Log::errorW("Dialog::showError", L"show error dialog.\n%s", text.c_str());
    }
}

void showException(const std::exception& error)
{
    System::Log::error("Dialog::showException", "show exception dialog.\n%s", error.what());
    if (const auto& hook = effectHooks().showExceptionBox) {
        hook(System::toWideAnsi(error.what()));
    }
}

// Characters above U+FFFF stand for surrogate pairs, which come between U+D7FF and U+E000.
std::uint32_t utf16Key(wchar_t c)
{
    const auto value = static_cast<std::uint32_t>(c);
    if (value < 0xD800) {
        return value;
    }
    if (value >= 0x10000) {
        // U+10000 gives 0xD800 and U+10FFFF gives 0x10D7FF, still below the 0x11E000 that U+E000
        // gets from the last return.
        return 0xD800 + (value - 0x10000);
    }
    return value + 0x110000;
}

bool lessUtf16(const std::wstring& a, const std::wstring& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](wchar_t x, wchar_t y) { return utf16Key(x) < utf16Key(y); });
}

// Labels keep the order in which they first appear, and empty ones are left out.
template <class Define>
std::vector<std::wstring> distinctLabels(const std::vector<Define*>& defines)
{
    std::vector<std::wstring> labels;
    for (const Define* define : defines) {
        if (!define->label.empty() && std::find(labels.begin(), labels.end(), define->label) == labels.end()) {
            labels.push_back(define->label);
        }
    }
    return labels;
}

}  // namespace

PaletteManager::PaletteManager() = default;

// The preset colours write their settings into the store before it goes.
PaletteManager::~PaletteManager() = default;

// The length 3 keeps the NUL among the refused characters; without it the literal would end there
// and only the two slashes would be tested.
std::wstring PaletteManager::getPaletteFilePath(const std::wstring& name)
{
    // The name becomes a file name: a separator would reach outside "%Default%".
    if (name.empty() || name.find_first_of(std::wstring(L"/\\\0", 3)) != std::wstring::npos) {
        throw System::makeFormattedException("Effect::PaletteManager::getPaletteFilePath", "invalid palette name.",
                                             L"%s", name.c_str());
    }
    return System::FileName::expandedPath(L"%Default%/" + name + L".palette");
}

void PaletteManager::loadPalettes()
{
    // Destroys the registry entries, so pointers from findPalette and getPaletteList must not be
    // kept across a load.
    palettes.clear();
    const std::wstring folder = System::FileName::expandedPath(L"%Default%");
    const auto files = System::File::findFiles(folder + L"/*.palette", folder);
    for (const System::File::Entry* file : System::File::sortByName(files)) {
        registerPalette(file->path);
    }
    // Also reached when palette files exist but none of them could be loaded.
    if (palettes.empty()) {
        auto palette = std::make_shared<Palette>(L"default", Palette::Colors{});
        palette->setDefaultColors();
        palettes.try_emplace(palette->name, palette);
        // A data folder that cannot be written was reported once at the start; a box
        // for this file would only repeat it.
        if (Platform::Os::canCreateIn(Platform::Os::toFileSystemPath(System::FileName::expandedPath(L"%Default%")))) {
            savePalette(*palette);
        }
    }
    reloadPresetColor();
}

// Errors are shown here and go no further, so one bad file does not stop the loop in loadPalettes.
void PaletteManager::registerPalette(const std::wstring& path)
{
    try {
        const std::wstring expanded = System::FileName::expandedPath(path);
        const std::wstring name = System::FileName::getBaseName(expanded);
        const std::optional<Palette::Colors> colors = PaletteDefine::loadPaletteFile(expanded);
        // A file that cannot be opened or read is passed over without a message.
        if (!colors) {
            return;
        }
        auto palette = std::make_shared<Palette>(name, *colors);
        // On a duplicate name the palette registered first stays and the new one is discarded.
        if (!palettes.try_emplace(name, palette).second) {
            showError(System::formatString(L"Failed to register palette. [%s]\n\n%s", name.c_str(),
                                           L"Duplicate palette with the same name exist."));
            return;
        }
        System::Log::infoW("Effect::PaletteManager::registerPalette", L"register palette [%s]", name.c_str());
    } catch (const std::exception& e) {
        showError(System::formatString(L"Failed to register palette. [%s]\n\n%s", path.c_str(),
                                       System::toWideAnsi(e.what()).c_str()));
    }
}

void PaletteManager::reloadPresetColor()
{
    // Pointers from findPresetColor and getPresetColorList end here, even when the same name is
    // registered again below.
    presetColors.clear();
    for (const PaletteEntry& entry : getPaletteList()) {
        for (const NamedColor& color : entry.define->palette->colors) {
            if (color.name.empty()) {
                continue;
            }
            // The number advances even when the name is already taken: names a, b, a starting at 5
            // use up 5, 6 and 7, and a keeps 5 and the colour of its first holder. The counter is
            // not reset here, so later rebuilds continue from higher numbers.
            const std::int32_t order = nextPresetOrder++;
            presetColors.try_emplace(color.name, color, order);
            System::Log::infoW("Effect::PaletteManager::reloadPresetColor", L"register preset color [%s]",
                               color.name.c_str());
        }
    }
}

std::vector<PaletteManager::PaletteEntry> PaletteManager::getPaletteList()
{
    std::vector<PaletteEntry> list;
    list.reserve(palettes.size());
    for (auto& [name, define] : palettes) {
        const PaletteDefine::SplitName split = PaletteDefine::splitName(name);
        list.push_back({split.displayName, split.group, &define});
    }
    // Compares full names with the group part included, so "a.z" comes before "b.a" although its
    // display name is the later one.
    std::sort(list.begin(), list.end(), [](const PaletteEntry& a, const PaletteEntry& b) {
        return lessUtf16(a.define->palette->name, b.define->palette->name);
    });
    return list;
}

std::vector<std::wstring> PaletteManager::getPaletteGroupList()
{
    std::vector<std::wstring> groups;
    for (const PaletteEntry& entry : getPaletteList()) {
        if (!entry.group.empty() && std::find(groups.begin(), groups.end(), entry.group) == groups.end()) {
            groups.push_back(entry.group);
        }
    }
    return groups;
}

std::vector<PresetColorDefine*> PaletteManager::getPresetColorList()
{
    std::vector<PresetColorDefine*> list;
    list.reserve(presetColors.size());
    for (auto& [name, define] : presetColors) {
        list.push_back(&define);
    }
    // Restores the order of registration, whatever order the map yields.
    std::stable_sort(list.begin(), list.end(),
                     [](const PresetColorDefine* a, const PresetColorDefine* b) { return a->order < b->order; });
    return list;
}

std::vector<std::wstring> PaletteManager::getPresetColorLabelList()
{
    return distinctLabels(getPresetColorList());
}

PaletteDefine* PaletteManager::findPalette(const std::wstring& name)
{
    const auto found = palettes.find(name);
    return found == palettes.end() ? nullptr : &found->second;
}

PresetColorDefine* PaletteManager::findPresetColor(const std::wstring& name)
{
    const auto found = presetColors.find(name);
    return found == presetColors.end() ? nullptr : &found->second;
}

// The palette should be one held in the registry, since the preset rebuild reads the registered
// palettes and would miss a change to a detached copy.
void PaletteManager::setPaletteColor(Palette& palette, std::size_t index, const Media::ColorF& color)
{
    // A bad index raises here, before anything is changed or saved.
    palette.colors.at(index).color = color;
    savePalette(palette);
    runPaletteTransaction([this] { reloadPresetColor(); });
}

void PaletteManager::setPaletteColorName(Palette& palette, std::size_t index,
                                         const std::optional<std::wstring>& name)
{
    NamedColor& entry = palette.colors.at(index);
    // These characters separate the fields and lines of the palette file, so a name holding one
    // could not be read back.
    if (name && name->find_first_of(L"=|\r\n") != std::wstring::npos) {
        throw std::invalid_argument("invalid color name.");
    }
    // Presets are keyed by colour name, so a name may have one holder across all palettes; earlier
    // holders lose it first.
    if (name && !name->empty()) {
        const auto clearName = [&name](Palette& holder) {
            bool cleared = false;
            for (NamedColor& color : holder.colors) {
                if (color.name == *name) {
                    color.name.clear();
                    cleared = true;
                }
            }
            return cleared;
        };
        // This palette is not saved yet, because the save after the loop covers it.
        clearName(palette);
        for (auto& [key, define] : palettes) {
            // Another palette's file is rewritten only when a name was really removed from it.
            if (define.palette.get() != &palette && clearName(*define.palette)) {
                savePalette(*define.palette);
            }
        }
    }
    // Must follow the clearing, which would otherwise wipe the new name too. No value or an empty
    // one leaves the colour unnamed.
    entry.name = name.value_or(std::wstring());
    savePalette(palette);
    runPaletteTransaction([this] { reloadPresetColor(); });
}

void PaletteManager::createPalette(const std::wstring& name, const Palette& source)
{
    Palette palette(name, source.colors);
    // Copied names would compete with the source's for the same presets, so the new palette starts
    // without them.
    for (NamedColor& color : palette.colors) {
        color.name.clear();
    }
    // The local palette is never registered itself; the reload picks it up from its file, so after
    // a failed save it does not appear.
    savePalette(palette);
    runPaletteTransaction([this] { loadPalettes(); });
}

void PaletteManager::renamePalette(const Palette& palette, const std::wstring& name)
{
    try {
        // Both names are checked before the rename, so an invalid one leaves the files untouched.
        const std::wstring from = getPaletteFilePath(palette.name);
        const std::wstring to = getPaletteFilePath(name);
        if (!Platform::Os::renameReplacing(Platform::Os::toFileSystemPath(from), Platform::Os::toFileSystemPath(to))) {
            throw System::makeLastErrorException("os::renameReplacing", "Effect::PaletteManager::renamePalette");
        }
    } catch (const std::exception& e) {
        showException(e);
    }
    // Runs after a failure too, so memory follows the folder. The reload may destroy the palette
    // passed in, so it must not be used after this.
    runPaletteTransaction([this] { loadPalettes(); });
}

// Errors end here, so callers carry on and the change in memory stands even when the file was not
// written.
void PaletteManager::savePalette(const Palette& palette)
{
    try {
        PaletteDefine::savePaletteFile(getPaletteFilePath(palette.name), palette.colors);
    } catch (const std::exception&) {
        showError(L"パレットの保存に失敗しました");
    }
}

void PaletteManager::runPaletteTransaction(const std::function<void()>& step)
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    if (edit == nullptr) {
        // At start-up the palettes load before the edit service exists.
        step();
        return;
    }
    // The section lives until the return, so the step runs inside it. Both marks are set first and
    // therefore stand even if the step raises.
    auto section = edit->beginUpdateSection();
    section.timePanelChanged = true;
    section.objectChanged = true;
    step();
}

}  // namespace Effect

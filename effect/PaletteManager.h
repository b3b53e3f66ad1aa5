#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "effect/Palette.h"
#include "effect/PaletteDefine.h"
#include "effect/PresetColorDefine.h"

namespace Effect {

// The palettes of "%Default%" and the preset colours made from their named colours.
// Every change saves the palette's file, then refreshes the preset colours inside an
// edit transaction that makes no undo step. Interface thread only; pointers handed
// out by the lists stay valid until the next change.
class PaletteManager {
public:
    struct PaletteEntry {
        std::wstring displayName;
        std::wstring group;
        PaletteDefine* define = nullptr;
    };

    PaletteManager();
    ~PaletteManager();
    PaletteManager(const PaletteManager&) = delete;
    PaletteManager& operator=(const PaletteManager&) = delete;

    // Loads every palette file again (the palette "default" is made and saved when there
    // is none), then rebuilds the preset colours.
    void loadPalettes();
    void registerPalette(const std::wstring& path);
    void reloadPresetColor();

    // By full name in UTF-16 code-unit order; preset colours are made in this order too.
    std::vector<PaletteEntry> getPaletteList();
    std::vector<std::wstring> getPaletteGroupList();
    std::vector<PresetColorDefine*> getPresetColorList();
    std::vector<std::wstring> getPresetColorLabelList();
    PaletteDefine* findPalette(const std::wstring& name);
    PresetColorDefine* findPresetColor(const std::wstring& name);

    // The index must be below 64 (std::out_of_range otherwise).
    void setPaletteColor(Palette& palette, std::size_t index, const Media::ColorF& color);
    // A name is taken from every other colour that bears it first. A name the palette
    // file could not hold ("=", "|", CR or LF in it) raises std::invalid_argument before
    // anything changes.
    void setPaletteColorName(Palette& palette, std::size_t index, const std::optional<std::wstring>& name);
    // Saves the colours of the source without names under the new name, replacing a
    // palette of that name.
    void createPalette(const std::wstring& name, const Palette& source);
    // Replaces a palette of the new name; a failure shows the exception box.
    void renamePalette(const Palette& palette, const std::wstring& name);
    // A failure shows "パレットの保存に失敗しました"; the old file stays whole.
    void savePalette(const Palette& palette);

    // Raises for a name that is no plain file name of "%Default%" (empty, or holding a separator).
    static std::wstring getPaletteFilePath(const std::wstring& name);

private:
    // Stops playback and runs the step inside an edit transaction without an undo group
    // that refreshes the time panel and every object's listeners.
    void runPaletteTransaction(const std::function<void()>& step);

    std::unordered_map<std::wstring, PaletteDefine> palettes;
    std::unordered_map<std::wstring, PresetColorDefine> presetColors;
    // Only grows, so preset colours without stored settings keep the order they were met in.
    std::int32_t nextPresetOrder = 0;
};

}  // namespace Effect

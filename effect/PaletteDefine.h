#pragma once

#include <memory>
#include <optional>
#include <string>

#include "effect/Palette.h"

namespace Effect {

// The registry entry of one palette.
class PaletteDefine {
public:
    explicit PaletteDefine(std::shared_ptr<Palette> palette);

    // Display name and group of a full palette name: "g.n" gives n in group g; a name
    // without exactly one inner full stop is all display name, without a group.
    struct SplitName {
        std::wstring displayName;
        std::wstring group;
    };
    static SplitName splitName(const Palette& palette);
    static SplitName splitName(const std::wstring& fullName);

    // The 64 colours of a palette file; none when the file cannot be read. Lines that
    // cannot be read are skipped, so their entries stay opaque black without a name.
    static std::optional<Palette::Colors> loadPaletteFile(const std::wstring& path);
    static Palette::Colors readPaletteText(const std::string& bytes);
    // Replaces the file only once every line is written: a failure leaves the old file
    // whole and raises the file error.
    static void savePaletteFile(const std::wstring& path, const Palette::Colors& colors);
    static std::string writePaletteText(const Palette::Colors& colors);

    std::shared_ptr<Palette> palette;
};

}  // namespace Effect

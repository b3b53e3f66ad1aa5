#pragma once

#include <string>
#include <vector>

namespace Effect {

// Saved presets of effects in "%Preset%": one file per preset named
// "<effect>[.<label>].<name>.preset"; a label groups presets into a sub-menu.
class EffectPresetManager {
public:
    struct PresetEntry {
        std::wstring name;
        std::wstring label;
        std::wstring path;
    };

    // In file-name order (UTF-16 code units, a shorter name first on a common prefix).
    static std::vector<PresetEntry> getPresetList(const std::wstring& effect);
    // Labels in use, each once, in order of first appearance.
    static std::vector<std::wstring> getPresetLabelList(const std::wstring& effect);
    // The label of the first labelled preset of that name; empty when none.
    static std::wstring findPresetLabel(const std::wstring& effect, const std::wstring& name);
    // The expanded path of a preset file, which need not exist.
    static std::wstring getPresetPath(const std::wstring& effect, const std::wstring& name,
                                      const std::wstring& label);
    // The preset a reference in a text names ("label.name", or "name": the unlabelled
    // preset first, else the first labelled one); empty when none. A reference holding a
    // separator or a zero character finds nothing, as it would leave the preset folder.
    static std::wstring findPresetFile(const std::wstring& effect, const std::wstring& reference);
};

}  // namespace Effect

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "effect/EffectPresetTargetList.h"

namespace System {
class IniFile;
}

namespace Edit {
class Object;
}

namespace Effect {

class EffectBase;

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

    // One target per effect name from the effect onwards; items start checked unless the
    // definition's "PresetExclude" names them.
    static EffectPresetTargetList getTargetList(const Edit::Object& object, const EffectBase& effect);
    // Stores the unchecked items of every target as its definition's "PresetExclude".
    static void savePresetExclude(const EffectPresetTargetList& targets);
    // Writes the preset file; the old file stays whole when writing fails. Raises.
    static bool saveEffectPresetFile(const std::wstring& path, const Edit::Object& object, const EffectBase& effect,
                                     bool scopeAll, const EffectPresetTargetList& targets);
    // Applies the sections of a preset to one object's chain from position start. Raises.
    static void loadEffectPresetFile(System::IniFile& file, const std::shared_ptr<Edit::Object>& object,
                                     std::size_t start, std::size_t end, bool scopeAll);
    // Applies a preset file to the effect of the object and to the same effect of the other
    // selected objects as one edit with one undo step; a failure shows the error box.
    static void loadMultiEffectPresetFile(const std::wstring& path, const std::shared_ptr<Edit::Object>& object,
                                          const std::shared_ptr<EffectBase>& effect);
};

}  // namespace Effect

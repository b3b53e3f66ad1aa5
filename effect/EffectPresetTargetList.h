#pragma once

#include <string>
#include <vector>

namespace Effect {

// What a new preset will hold: per effect name, its items, each checked or
// not. Least form of the preset service's list, grown there in place.
class EffectPresetTargetList {
public:
    struct TargetItem {
        std::wstring itemName;
        bool checked = false;
    };

    struct Target {
        // The checked mark of the first item of that name; false when none.
        bool isChecked(const std::wstring& itemName) const;

        std::wstring effectName;
        bool inOwnRange = false;
        std::vector<TargetItem> items;
    };

    // Raises "not found effect preset target." when no target has that name.
    const Target& getTarget(const std::wstring& effectName) const;
    Target* findTarget(const std::wstring& effectName);

    std::vector<Target> targets;
};

}  // namespace Effect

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

    std::vector<Target> targets;
};

}  // namespace Effect

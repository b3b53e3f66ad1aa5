#pragma once

#include <string>
#include <vector>

namespace Effect {

// What a preset stores of one effect: item names, each checked or not. The
// preset service grows this record in place.
class EffectPresetTarget {
public:
    struct Item {
        std::wstring name;
        bool checked = false;
    };

    // The checked flag of the first entry of that name; false when none.
    bool isChecked(const std::wstring& name) const;

    std::vector<Item> items;
};

}  // namespace Effect

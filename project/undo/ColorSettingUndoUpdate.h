#pragma once

#include <memory>

#include "project/ColorSetting.h"

namespace Edit {
class UpdateSection;
}

namespace Component {

// The colour setting panel's current and previous colour.
class ColorSettingUndoUpdate {
public:
    void store(const ColorSetting& setting);
    void restore(const std::shared_ptr<ColorSetting>& setting, Edit::UpdateSection& section) const;
    // A NaN channel always counts as a change.
    static bool commit(const ColorSettingUndoUpdate& before, const ColorSettingUndoUpdate& after);

    ColorSetting::Color current = {};
    ColorSetting::Color previous = {};
};

}  // namespace Component

/*
 * Keeps a snapshot of a colour setting's two colours for undo. Comparing a before and an after
 * snapshot tells whether anything changed; restoring one writes both colours back together.
 */
#include "project/undo/ColorSettingUndoUpdate.h"

#include "project/UpdateSection.h"

namespace Component {

namespace {

bool differs(const ColorSetting::Color& a, const ColorSetting::Color& b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i])) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ColorSettingUndoUpdate::store(const ColorSetting& setting)
{
    current = setting.getCurrentColor();
    previous = setting.getPreviousColor();
}

void ColorSettingUndoUpdate::restore(const std::shared_ptr<ColorSetting>& setting, Edit::UpdateSection& section) const
{
    setting->setColors(current, previous);
    // Makes the section's close drop stale renders and, unless effects changed too, refresh the
    // blocks; the next flag covers the colour panel.
    section.itemValuesChanged = true;
    section.colorPanelChanged = true;
}

bool ColorSettingUndoUpdate::commit(const ColorSettingUndoUpdate& before, const ColorSettingUndoUpdate& after)
{
    return differs(before.current, after.current) || differs(before.previous, after.previous);
}

}  // namespace Component

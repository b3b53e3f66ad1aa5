/*
 * Reacts to what the user does with a handle that the anchor pass has added. anchorEvent sends
 * each event kind to a virtual method; drags and keys do nothing until a class overrides them,
 * while commands and section selection turn the handle's point index into a frame with pointFrame.
 * Work outside the effect goes through hooks, and an unset hook makes the action a no-op.
 */
#include "effect/AnchorEffectBase.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemNumber.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/ProjectHooks.h"
#include "render/AnchorItemParam.h"

namespace Effect {

bool AnchorEffectBase::anchorEvent(Anchor::AnchorItemParam& record, std::int32_t)
{
    require("anchorEvent");
    switch (record.event) {
    case 1:
        dragAnchor(record);
        return true;
    case 2:
        anchorCommand(record);
        return true;
    case 3:
        selectAnchorSection(record);
        return true;
    case 5:
        // The result is dropped: a key event counts as handled even when no value changed.
        keyAnchor(record);
        return true;
    default:
        return false;
    }
}

void AnchorEffectBase::dragAnchor(Anchor::AnchorItemParam&)
{
}

bool AnchorEffectBase::keyAnchor(Anchor::AnchorItemParam&)
{
    return false;
}

void AnchorEffectBase::anchorCommand(Anchor::AnchorItemParam& record)
{
    if (record.index == clippingButton) {
        const auto& hooks = effectHooks();
        if (hooks.setVisibleClippingObjectView) {
            // Without a hook to ask, the clipping objects count as hidden, so the button requests
            // that they be shown.
            hooks.setVisibleClippingObjectView(!(hooks.visibleClippingObject && hooks.visibleClippingObject()));
        }
        return;
    }
    if (record.index >= EffectItemNumber::allSectionsIndex) {
        return;
    }
    // The record does not keep the object alive; if it is gone, the command does nothing.
    const auto object = record.object.lock();
    const auto& show = Edit::projectHooks().showSectionAt;
    if (object && show) {
        show(pointFrame(object->frame, record.index));
    }
}

void AnchorEffectBase::selectAnchorSection(Anchor::AnchorItemParam& record)
{
    // Handles that edit the item as a whole have no single frame to go to.
    if (record.index >= EffectItemNumber::allSectionsIndex || (record.flags & sectionHandle) == 0) {
        return;
    }
    const auto object = record.object.lock();
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    if (object && edit != nullptr && edit->getCurrentScene()) {
        edit->setCursorFrame(pointFrame(object->frame, record.index));
    }
}

bool AnchorEffectBase::isKeyDown(int key)
{
    const auto& hook = effectHooks().isKeyDown;
    return hook && hook(key);
}

void AnchorEffectBase::showItemToolTip(const EffectItemNumber& item, const Anchor::AnchorItemParam& record) const
{
    const auto& show = effectHooks().showToolTip;
    const auto object = record.object.lock();
    if (!show || !object || item.points.empty()) {
        return;
    }
    // A point the item holds no value for shows the nearest one it holds.
    std::int32_t point = item.sectionPoint(object->frame.sectionOffsets, record.index);
    if (point < 0) {
        point = record.index;
    }
    // The decimals are the power of ten in the scale: 100 gives 2, so 1.5 is shown as "1.50"; 1
    // gives 0. A scale below 1 would give a negative count, which is raised to 0.
    const int decimals = std::max(0, static_cast<int>(std::lround(std::log10(static_cast<double>(item.scale)))));
    char value[64];
    const std::to_chars_result written = std::to_chars(value, value + sizeof(value), item.getPointValueDouble(point),
                                                       std::chars_format::fixed, decimals);
    // to_chars writes no terminating zero, so the string is cut at the end pointer it returns.
    show(item.getDisplayLabel(name) + L" : " + System::utf8ToWide(std::string(value, written.ptr)));
}

}  // namespace Effect

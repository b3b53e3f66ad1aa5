/*
 * Builds the property panel's header from a gauge and two buttons and keeps them in step with the
 * panel's target object. refresh pushes the object, its frame range and the scene's cursor frame
 * into the gauge and switches the buttons; nothing here watches the panel, so a caller has to run
 * it after the target changes. Wheel steps go the other way, through the EditService, and leave
 * the stored cursorFrame alone.
 */
#include "panel/property/SettingHeader.h"

#include <algorithm>
#include <vector>

#include "command/EffectPresetMenu.h"
#include "command/PopupMenuBuilder.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "panel/property/EffectSettingHeader.h"
#include "panel/property/SettingComponent.h"
#include "panel/property/SettingHeaderGaugeControl.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "window/PopupMenu.h"
#include "window/widget/IconButtonControl.h"
#include "window/widget/LayoutControl.h"

namespace Component {

namespace {

const Media::Icon& addIcon()
{
    // Both objects are static because the icon holds the address of lines and addFilterButton
    // keeps the address of the icon; locals would leave them dangling.
    static const std::vector<Media::IconLine> lines = {{0.5f, 0.25f, 0.5f, 0.75f, 0.1f},
                                                       {0.25f, 0.5f, 0.75f, 0.5f, 0.1f}};
    static const Media::Icon icon{nullptr, nullptr, &lines};
    return icon;
}

}  // namespace

SettingHeader::SettingHeader(SettingComponent& panel, Window::WindowControlList* list, std::int32_t width,
                             std::int32_t height)
    : WindowControlRenderTarget(list, 0, 0, width, height), panel(panel)
{
    acceptWheel = 1;
    acceptContextMenu = 1;
    const std::int32_t m = height / 4;
    // With a height of 40, m is 10 and b is 20: the box is 50 wide and the buttons take 0 to 20
    // and 25 to 45 of it.
    const std::int32_t b = height / 2;
    gaugeArea = std::make_unique<Control::LayoutControl>(this, 0, 0, -(m + 2 * b), 0);
    Control::SettingHeaderGaugeControl::PanelAccess access;
    // The gauge gets callbacks instead of values, so it sees the panel's state at each read.
    // this-> is needed because the constructor's parameter hides the member panel.
    access.currentSectionIndex = [this] { return this->panel.currentSectionIndex; };
    access.sectionCount = [this] { return this->panel.sectionCount; };
    access.sectionViewMode = [this] { return this->panel.sectionViewMode; };
    access.createWindowMenu = [this](Window::BaseMenu& menu) { this->panel.createWindowMenu(menu); };
    gauge = std::make_unique<Control::SettingHeaderGaugeControl>(gaugeArea.get(), 0, 0, 0, 0, std::move(access));
    buttonBox = std::make_unique<Control::LayoutControl>(this, -(m + 2 * b), m, 0, -m);
    presetButton = std::make_unique<Control::IconButtonControl>(buttonBox.get(), 0, 0, b, 0);
    presetButton->icon = &getPresetIcon();
    presetButton->toolTipText = L"プリセットを適用";
    presetButton->clickCallback = [this](Control::ButtonControl&) { showPresetMenu(); };
    presetButton->enabled = 0;
    addFilterButton = std::make_unique<Control::IconButtonControl>(buttonBox.get(), b + m / 2, 0, b, 0);
    addFilterButton->icon = &addIcon();
    addFilterButton->toolTipText = L"フィルタ効果を追加";
    addFilterButton->clickCallback = [this](Control::ButtonControl&) { showAddFilterMenu(); };
    addFilterButton->enabled = 0;
}

SettingHeader::~SettingHeader()
{
    // Each child goes before the layout it was built on.
    addFilterButton.reset();
    presetButton.reset();
    buttonBox.reset();
    gauge.reset();
    gaugeArea.reset();
}

void SettingHeader::refresh()
{
    const auto& object = panel.getTarget();
    if (object) {
        // frame.end is the object's last frame, hence the + 1: frames 10 to 19 give a length of
        // 10.
        gauge->setObject(object, object->frame.start, object->frame.end - object->frame.start + 1);
    } else {
        gauge->setObject(nullptr, 0, 0);
    }
    if (auto* edit = System::Singleton<Edit::EditService>::getInstance(); edit != nullptr && edit->getCurrentScene()) {
        setCursorFrame(edit->getCurrentScene()->view.cursorFrame);
    }
    // The gauge's setters only store, so one repaint follows them.
    panel.repaintControl(*gauge);
    const std::uint8_t on = object ? 1 : 0;
    for (Control::IconButtonControl* button : {presetButton.get(), addFilterButton.get()}) {
        if (button->enabled != on) {
            button->enabled = on;
            panel.repaintControl(*button);
        }
    }
}

void SettingHeader::setCursorFrame(std::int32_t frame)
{
    cursorFrame = frame;
    gauge->setCursorFrame(frame);
}

std::int32_t SettingHeader::wheelFrame(std::int32_t cursor, std::int32_t delta, std::int32_t start, std::int32_t end)
{
    // A delta of zero or less steps one frame forward, a positive one steps back, whatever its
    // size. The 64-bit sum cannot overflow at the limits of int32. A cursor outside the object
    // lands on its nearer end: from 5, with an object at 10 to 19, the result is 10. start must
    // not exceed end.
    const std::int64_t wanted = delta <= 0 ? std::int64_t(cursor) + 1 : std::int64_t(cursor) - 1;
    return std::int32_t(std::clamp<std::int64_t>(wanted, start, end));
}

void SettingHeader::onMouseWheel(std::int32_t, std::int32_t, std::int32_t delta)
{
    const auto& object = panel.getTarget();
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    if (!object || edit == nullptr || !edit->getCurrentScene()) {
        return;
    }
    const std::int32_t cursor = edit->getCurrentScene()->view.cursorFrame;
    const std::int32_t frame = wheelFrame(cursor, delta, object->frame.start, object->frame.end);
    if (frame != cursor) {
        edit->setCursorFrame(frame);
    }
}

void SettingHeader::onContextMenu(std::int32_t, std::int32_t)
{
    gauge->showContextMenu();
}

void SettingHeader::showPresetMenu()
{
    // The copied pointer keeps the object alive while the menu uses it, even if the panel changes
    // its target.
    const auto object = panel.getTarget();
    if (!object || object->effects.list.empty()) {
        return;
    }
    Menu::showPresetMenu(object, object->effects.list.front(), true);
}

void SettingHeader::showAddFilterMenu()
{
    const auto object = panel.getTarget();
    if (!object) {
        return;
    }
    const auto& list = object->effects.list;
    // An object without effects counts as no filter object; testing for that first also guards
    // front().
    const bool filterObject = !list.empty() && std::wstring(list.front()->name) == L"フィルタオブジェクト";
    Window::PopupMenu menu;
    Menu::insertEffectChangeMenu(menu, object, filterObject ? 203 : 201, SettingComponent::getObjectMedia(*object),
                                 nullptr);
    menu.show();
}

void SettingHeader::procPaint()
{
    if (!preparePaint()) {
        return;
    }
    const PaintScope paint(*this);
    fillArea(brushes->grouping.createResource());
    gauge->procPaint();
    presetButton->procPaint();
    addFilterButton->procPaint();
}

}  // namespace Component

/*
 * Shared base of the rows that edit an effect's items: it places and paints the row, handles hover
 * and clicks, and writes a changed value to the target's item and to matching items of the same
 * effect elsewhere. Derived rows supply the item through getItem; while that is null, runEdit does
 * nothing. A single change goes through applyEdit, which records its own undo step. A continuous
 * change calls beginGestureEdit once, applyGestureEdit repeatedly and endGestureEdit last, so that
 * the whole movement shares the snapshots taken at its start.
 */
#include "panel/property/EffectItemBaseControl.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "effect/EffectBase.h"
#include "effect/EffectEvent.h"
#include "effect/item/EffectItem.h"
#include "media/resource/StyleBrushSet.h"
#include "panel/property/EffectSetting.h"
#include "panel/property/SettingComponent.h"
#include "platform/ui/VirtualKey.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "panel/tool/StyleLayoutMetric.h"
#include "project/undo/UndoService.h"
#include "window/MouseCursor.h"
#include "window/widget/CheckButtonControl.h"
#include "window/widget/TextButtonControl.h"
#include "window/widget/TextControl.h"
#include "window/widget/TextIconButtonControl.h"

namespace Component {

namespace {

Undo::UndoService* undoService()
{
    return System::Singleton<Undo::UndoService>::getInstance();
}

}  // namespace

EffectItemBaseControl::EffectItemBaseControl(EffectSetting* block, Window::WindowControlList& rows,
                                             const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t height)
    : WindowControlRenderTarget(&rows, 0, 0, 0, height),
      block(block),
      effect(effect),
      panel(System::Singleton<SettingComponent>::getInstance()),
      headerWidth(layoutMetric("SettingItemHeaderWidth", 110)),
      marginWidth(layoutMetric("SettingItemMarginWidth", 4))
{
    valueArea = std::make_unique<Control::LayoutControl>(this, marginWidth, 0, -marginWidth, -2);
}

EffectItemBaseControl::~EffectItemBaseControl()
{
    // Emptied first, so that nothing running during the teardown of the children can call back
    // into the row.
    clickCallback = nullptr;
    hoverCallback = nullptr;
    // Children sit inside the value area: they go first.
    children.clear();
    valueArea.reset();
}

void EffectItemBaseControl::setHorizontalRange(float start, float end)
{
    rangeStart = start;
    rangeEnd = end;
    // Only a row starting at the left edge keeps the left margin. The fractions themselves take
    // effect in updateRect.
    valueArea->layoutX = start > 0.0f ? 0 : marginWidth;
}

void EffectItemBaseControl::updateRect()
{
    // The base must run first, as it yields the full rectangle that is then narrowed. With left 10
    // and width 300, the range 0.5 to 1 covers 160 to 310. Two rows sharing a fraction compute the
    // same pixel for it, so they meet without a gap or overlap.
    WindowControl::updateRect();
    const std::int32_t left = fullRect.x;
    const std::int32_t width = fullRect.width;
    const auto at = [&](float fraction) {
        return left + static_cast<std::int32_t>(static_cast<float>(width) * fraction);
    };
    setRect(at(rangeStart), fullRect.y, at(rangeEnd), fullRect.y + fullRect.height);
}

void EffectItemBaseControl::onLButtonDown(std::int32_t, std::int32_t)
{
    if (!clickCallback) {
        return;
    }
    // The press counts as a click on a button: held until released, no drag.
    if (mouseCursor != nullptr) {
        mouseCursor->holdPressed();
    }
    // Called through a copy, since the callback may replace clickCallback or destroy this row
    // while it runs.
    const auto callback = clickCallback;
    callback();
}

void EffectItemBaseControl::onMouseEnter()
{
    // Hover changes the look of clickable rows only, so the others skip the repaint.
    if (clickCallback) {
        repaint();
    }
}

void EffectItemBaseControl::onMouseLeave()
{
    if (clickCallback) {
        repaint();
    }
}

void EffectItemBaseControl::onMouseHover()
{
    if (hoverCallback) {
        // A copy for the same reason as in onLButtonDown.
        const auto callback = hoverCallback;
        callback();
    }
}

void EffectItemBaseControl::repaint()
{
    if (!preparePaint()) {
        return;
    }
    {
        // The inner block ends this paint scope before procPaint opens its own.
        const PaintScope scope(*this);
        paintRowBackground(hovered != 0);
    }
    procPaint();
}

// Returns true whenever Alt is held, double click or not, so a caller can tell an Alt press from
// an ordinary one. Only the double click selects the effect's scene.
bool EffectItemBaseControl::pressNameWithAlt()
{
    constexpr int kAltKey = 18;
    if (!Platform::Ui::isKeyDown(kAltKey)) {
        return false;
    }
    if (mouseCursor != nullptr && mouseCursor->isDoubleClick()) {
        if (auto* edit = System::Singleton<Edit::EditService>::getInstance()) {
            edit->selectEffectScene(*effect);
        }
    }
    return true;
}

Control::TextButtonControl& EffectItemBaseControl::addNameButton(const std::wstring& label, std::function<void()> press)
{
    auto& button = addChild<Control::TextButtonControl>(0, 0, headerWidth, 0, 0);
    button.text = label;
    // Adapts a callback without arguments to the button's signature. An empty press would throw on
    // the click, not here.
    button.clickCallback = [press = std::move(press)](Control::ButtonControl&) { press(); };
    return button;
}

Control::TextIconButtonControl& EffectItemBaseControl::addSideButton(const std::wstring& label,
                                                                    std::function<void()> press)
{
    const std::int32_t room = headerWidth + marginWidth;
    for (const auto& child : children) {
        // Negative positions and widths of zero or less are relative to the right edge, so these
        // are what must move to free the room. With the default metrics the room is 114, and a
        // child of width 0 gets -114. Children with a fixed width keep it. Children added after
        // this call are not adjusted.
        if (child->layoutX < 0) {
            child->layoutX -= room;
        }
        if (child->layoutWidth <= 0) {
            child->layoutWidth -= room;
        }
    }
    // Added after the loop, which would otherwise shift the new button as well.
    auto& button = addChild<Control::TextIconButtonControl>(-headerWidth, 0, headerWidth, 0);
    button.text = translate(label.c_str());
    button.clickCallback = [press = std::move(press)](Control::ButtonControl&) { press(); };
    return button;
}

void EffectItemBaseControl::addLabelledCheck(const std::wstring& text, std::int32_t height,
                                             Control::CheckButtonControl*& box, Control::TextControl*& label)
{
    box = &addChild<Control::CheckButtonControl>(0, 0, height, 0);
    box->backgroundBrushFunction = [this]() -> Control::CheckButtonControl::Brush* {
        return brushes != nullptr ? &brushes->grouping : nullptr;
    };
    label = &addChild<Control::TextControl>(height + marginWidth, 0, 0, 0, text, 0);
    // box is a reference to the caller's pointer, so the lambda captures a copy of the pointer
    // instead.
    Control::CheckButtonControl* const toggled = box;
    // A click anywhere on the row acts as a click on the box. Its callback is looked up at that
    // moment, so it can be assigned after this call but must be set before the first click.
    clickCallback = [toggled] { toggled->clickCallback(*toggled); };
}

void EffectItemBaseControl::procPaint()
{
    if (!preparePaint()) {
        return;
    }
    {
        const PaintScope scope(*this);
        // Only the hover colour is painted here. Going back to the plain background is left to
        // repaint, which fills it before calling this method.
        if (clickCallback && hovered) {
            paintRowBackground(true);
        }
    }
    for (const auto& child : children) {
        child->procPaint();
    }
}

void EffectItemBaseControl::paintRowBackground(bool hover)
{
    if (block != nullptr) {
        block->paintRowBackground(effect.get(), fullRect, hover);
        return;
    }
    // A row outside a block: the block's colours.
    Resource::StyleBrushSet::Solid& brush = hover ? brushes->groupingHover : brushes->grouping;
    fillRectangle(0.0f, 0.0f, static_cast<float>(fullRect.width), static_cast<float>(fullRect.height),
                  brush.createResource());
}

Effect::EffectItem* EffectItemBaseControl::getItem() const
{
    return nullptr;
}

void EffectItemBaseControl::updateFile(const std::wstring&)
{
    // A row that can be given a file has to override this; the default is an error, unlike the
    // empty updates below.
    throw System::makeException("Component::EffectItemBaseControl::updateFile", "not implement.");
}

void EffectItemBaseControl::updateSection() {}

void EffectItemBaseControl::updateValue() {}

void EffectItemBaseControl::enableHoverEvent()
{
    // getItem is asked when the hover happens, so the event carries the item the row has then.
    hoverCallback = [this] {
        Effect::EffectEvent event;
        event.kind = 100;
        event.argument.pointer = getItem();
        effect->onEffectEvent(event);
    };
}

std::wstring EffectItemBaseControl::makeLabel(const Effect::EffectItem& item, const Effect::EffectBase& effect)
{
    return item.getDisplayLabel(effect.name);
}

std::wstring EffectItemBaseControl::translate(const wchar_t* text)
{
    auto* service = System::Singleton<Translate::TranslateService>::getInstance();
    if (service == nullptr || !Translate::TranslateService::isActive()) {
        return text;
    }
    return service->translateMenu(text);
}

// Unlike translate, this passes the effect's name along, so the lookup can depend on the effect.
std::wstring EffectItemBaseControl::translateText(const wchar_t* text) const
{
    auto* service = System::Singleton<Translate::TranslateService>::getInstance();
    if (service == nullptr || !Translate::TranslateService::isActive()) {
        return text;
    }
    return service->translateEffect(text, effect->name);
}

std::shared_ptr<Edit::Object> EffectItemBaseControl::getTargetObject() const
{
    return panel != nullptr ? panel->targetObject : nullptr;
}

std::int32_t EffectItemBaseControl::getSectionIndex() const
{
    return panel != nullptr ? panel->currentSectionIndex : 0;
}

// Pairs items by their position in the effect, then confirms type and name. For the item at index
// 3, each other effect offers only its own items[3], and one with three items or fewer is skipped.
// An empty match accepts each pair that passes. The result is empty without a current scene, a
// target or an item.
EffectItemBaseControl::MatchList EffectItemBaseControl::findMatchingItems(const ItemMatch& match) const
{
    MatchList found;
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    const std::shared_ptr<Edit::Object> target = getTargetObject();
    Effect::EffectItem* item = getItem();
    if (edit == nullptr || !edit->getCurrentScene() || !target || item == nullptr) {
        return found;
    }
    const auto& items = effect->items;
    const auto at = std::find(items.begin(), items.end(), item);
    if (at == items.end()) {
        return found;
    }
    const std::size_t index = static_cast<std::size_t>(at - items.begin());
    const Edit::SceneView& view = edit->getCurrentScene()->view;
    for (auto& [object, other] : view.findSameEffectPairs(*target, *effect)) {
        if (index >= other->items.size()) {
            continue;
        }
        Effect::EffectItem* candidate = other->items[index];
        // Exact names only: a name differing in letter case is another parameter.
        if (candidate->typeCode != item->typeCode || candidate->name != item->name) {
            continue;
        }
        if (match && !match(*candidate)) {
            continue;
        }
        found.push_back({object, other, candidate});
    }
    return found;
}

// Common path of single and gesture edits. With record set, it opens an undo group and snapshots
// each effect before writing; without it, the caller must already have done so.
void EffectItemBaseControl::runEdit(const ItemWrite& write, const ItemMatch& condition, const ChangeFlags& flags,
                                    bool record)
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    Effect::EffectItem* item = getItem();
    if (edit == nullptr || item == nullptr) {
        return;
    }
    const std::shared_ptr<Edit::Object> target = getTargetObject();
    // The matches are found before the transaction: the selection does not change inside it.
    const MatchList matches = findMatchingItems(condition);
    // Declared after target and matches, so it is destroyed before them and they are still held
    // while it closes.
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.objectChanged = true;
    section.eventObject = target;
    section.timePanelChanged = true;
    // Combined with the present value, so a flag the section already carries is not cleared.
    section.colorPanelChanged = section.colorPanelChanged || flags.colorPanel;
    section.textPanelChanged = section.textPanelChanged || flags.textPanel;
    section.itemValuesChanged = section.itemValuesChanged || flags.itemValues;
    section.effectsChanged = section.effectsChanged || flags.effects;
    Undo::UndoService* undo = record ? undoService() : nullptr;
    if (record) {
        section.beginUndoGroup();
    }
    if (undo != nullptr) {
        // The snapshot has to precede the write, or undo would restore the new value.
        undo->pushEffectUpdate(effect);
    }
    write(*item, target.get());
    // Sent after the write, so the effect sees the new value. Only the row's own item is
    // announced; the matches below are just written.
    effect->notifyItemChange(&section, target.get(), effect, *item);
    for (const Match& match : matches) {
        if (undo != nullptr) {
            undo->pushEffectUpdate(match.effect);
        }
        write(*match.item, match.object.get());
    }
    // The close may rebuild the blocks and destroy this row with them (an input whose items
    // follow its file): the row shows the value before, and nothing of it is read after.
    if (record) {
        updateValue();
    }
}

void EffectItemBaseControl::applyEdit(const ItemWrite& write, const ItemMatch& match, const ChangeFlags& flags)
{
    runEdit(write, match, flags, true);
}

// Takes the snapshots for a whole gesture before its first write. The later match condition is not
// known yet, so the same effects are saved without filtering, which may include some that are
// never written.
void EffectItemBaseControl::beginGestureEdit()
{
    Undo::UndoService* undo = undoService();
    if (undo == nullptr) {
        return;
    }
    undo->beginGroup();
    undo->pushEffectUpdate(effect);
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    const std::shared_ptr<Edit::Object> target = getTargetObject();
    // Without a scene or target the group stays open holding this row's effect, so endGestureEdit
    // is still required.
    if (edit == nullptr || !edit->getCurrentScene() || !target) {
        return;
    }
    for (const auto& other : edit->getCurrentScene()->view.findSameEffects(*target, *effect)) {
        undo->pushEffectUpdate(other);
    }
}

void EffectItemBaseControl::applyGestureEdit(const ItemWrite& write, const ItemMatch& match,
                                             const ChangeFlags& flags)
{
    // Records nothing and does not call updateValue, so repeated calls add no undo steps of their
    // own.
    runEdit(write, match, flags, false);
}

void EffectItemBaseControl::endGestureEdit()
{
    // Commits the group opened by beginGestureEdit, turning the gesture into one undo step.
    if (Undo::UndoService* undo = undoService()) {
        undo->commit();
    }
}

}  // namespace Component

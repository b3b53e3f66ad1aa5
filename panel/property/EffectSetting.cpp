/*
 * Presents one effect of the panel's target object, or an input effect together with its output,
 * as a block with a header and item rows, and carries out the commands on it. Construction fills
 * the header in build(), makes the rows in rebuildRows() and lets the effect add its extras;
 * folding repeats the last two. Commands that change the effect list open an update section, store
 * the undo state and then alter the list. The blocks share one selection, kept in a file-level
 * pointer beside each block's own flag. A command can destroy the block it was called from, so
 * longer-lived callbacks hold the effect and the panel instead.
 */
#include "panel/property/EffectSetting.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "command/EditCommand.h"
#include "command/EffectPresetMenu.h"
#include "command/PopupMenuBuilder.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "dialog/ErrorBox.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectEvent.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItem.h"
#include "media/RenderTargetWindow.h"
#include "panel/property/EffectItemBaseControl.h"
#include "panel/property/EffectItemGroupLabelControl.h"
#include "panel/property/EffectSettingHeader.h"
#include "panel/property/EffectSettingRows.h"
#include "panel/property/SettingComponent.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/VirtualKey.h"
#include "platform/ui/Menu.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"
#include "window/MouseCursor.h"
#include "window/PopupMenu.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"
#include "window/widget/EditFocusGroup.h"
#include "window/widget/LayoutControl.h"
#include "window/widget/RectControl.h"

namespace Component {

namespace {

// The effect of the selected block; interface thread only.
const Effect::EffectBase* selectedEffect = nullptr;

// The focus group of the block whose rows are being built; interface thread only.
std::shared_ptr<Control::EditFocusGroup::Group>& focusGroupSlot()
{
    static std::shared_ptr<Control::EditFocusGroup::Group> group;
    return group;
}

// Puts a new group in the slot instead of emptying the old one: a holder that copied the shared
// pointer keeps its old group, and later callers get the new one.
void resetFocusGroup()
{
    focusGroupSlot() = std::make_shared<Control::EditFocusGroup::Group>();
}

Edit::EditService* editService()
{
    return System::Singleton<Edit::EditService>::getInstance();
}

// Throws when the service is missing, so callers can use the reference without a null test.
Effect::EffectService& effectService()
{
    auto* service = System::Singleton<Effect::EffectService>::getInstance();
    if (service == nullptr) {
        throw System::makeException("Component::EffectSetting", "no effect service.");
    }
    return *service;
}

bool isFilter(const Effect::EffectBase& effect)
{
    return effect.kind == Effect::EffectKind::Filter;
}

// The rows that take files: file, figure selections and media file.
bool takesFiles(const Effect::EffectItem& item)
{
    return item.typeCode == 9 || item.typeCode == 15 || item.typeCode == 17 || item.typeCode == 22;
}

std::int32_t itemHeight()
{
    // Falls back to 22 while the metric isn't positive, so the header strip still gets a usable
    // height: 22 + 4 = 26.
    return Setting::Metric::settingItemHeight > 0 ? Setting::Metric::settingItemHeight : 22;
}

}  // namespace

EffectSetting::EffectSetting(SettingComponent& panel, Window::WindowControlList* list,
                             const std::shared_ptr<Effect::EffectBase>& effect)
    : EffectSetting(panel, list, effect, nullptr)
{
}

EffectSetting::EffectSetting(SettingComponent& panel, Window::WindowControlList* list,
                             const std::shared_ptr<Effect::EffectBase>& input,
                             const std::shared_ptr<Effect::EffectBase>& output)
    : WindowControlRenderTarget(list, 0, 0, 0, 0),
      panel(panel),
      effect(input),
      output(output),
      rowControls(list->host, &fullRect, &clippedRect, list->depth + 1)
{
    acceptContextMenu = 1;
    acceptDrop = 1;
    headerStrip = std::make_unique<Control::LayoutControl>(this, 0, 0, 0, itemHeight() + 4);
    headerLine = std::make_unique<Control::RectControl>(headerStrip.get(), 0, 0, 0, 2, &brushes->background);
    header = std::make_unique<EffectSettingHeader>(*this, headerStrip.get());
    // The order from here on matters. Item visibility is settled before the rows are made, build()
    // needs the header created above, and setupEffectSetting() comes last because addRowButton()
    // and enableRowHover() look for rows that must already exist.
    effect->updateItemVisibility();
    build();
    rebuildRows();
    effect->setupEffectSetting(*this);
}

EffectSetting::~EffectSetting()
{
    // Torn down from the inside out: the rows go while rowControls is still alive, and the header
    // and its line go before the strip they were given as parent.
    rows.clear();
    header.reset();
    headerLine.reset();
    headerStrip.reset();
}

// The first block stands for the object itself. It is therefore barred from cutting, and
// createAlias() saves the whole object from it instead of one effect.
bool EffectSetting::isFirstBlock() const
{
    const auto& blocks = panel.getBlocks();
    return !blocks.empty() && blocks.front().get() == this;
}

// Places the header's controls according to the kind of effect. The callbacks capture this block
// and ask the panel for its target when they run, so they act on the object shown at the time of
// the click and not on the one seen here.
void EffectSetting::build()
{
    const std::shared_ptr<Edit::Object> object = panel.getTarget();
    EffectSettingHeader& h = *header;
    const bool hasItems = !effect->items.empty();

    // While the constructor runs, the panel's list can't hold this block yet and isFirstBlock() is
    // false. The comparison with the object's first effect recognizes the object's own block in
    // that case.
    const bool objectSwitch = isFirstBlock() || (object && !object->effects.list.empty() &&
                                                  object->effects.list.front() == effect);
    const std::wstring enableTip = objectSwitch && !isFilter(*effect) ? L"オブジェクトの表示・非表示"
                                                                      : L"フィルタ効果の有効・無効";
    h.placeEnableCheck(
        [this](bool on) { Edit::EditCommand::setEnableEffect(panel.getTarget(), effect, on); }, enableTip,
        !effect->disable);
    if (effect->media != Effect::EffectMedia::Audio && std::wstring(effect->name) != L"フィルタオブジェクト") {
        h.placeLockToggle([this](bool on) { Edit::EditCommand::setLockEffect(panel.getTarget(), effect, on); },
                          effect->lock);
    }

    // At most one switch button is placed. A filter is tested first, then a block with an output,
    // then a control effect that has no filter medium and allows a scene change; other effects get
    // no button.
    if (isFilter(*effect)) {
        h.placeSwitchButton(L"フィルタ効果を切替\n同じラベルのフィルタに切り替えます", [this] {
            if (const auto target = panel.getTarget()) {
                Window::PopupMenu menu;
                Menu::insertFilterChangeMenu(menu, target, *effect);
                menu.show();
            }
        });
    } else if (output) {
        h.placeSwitchButton(L"オブジェクトの切替\n同じラベルのオブジェクトに切り替えます", [this] {
            if (const auto target = panel.getTarget()) {
                Window::PopupMenu menu;
                Menu::insertInputOutputChangeMenu(menu, target, *effect, output.get());
                menu.show();
            }
        });
    } else if (effect->kind == Effect::EffectKind::Control && effect->filterMedia == Effect::EffectMedia::None &&
               effect->sceneChange) {
        h.placeSwitchButton(L"オブジェクトの切替\n同じラベルのオブジェクトに切り替えます", [this] {
            if (const auto target = panel.getTarget()) {
                Window::PopupMenu menu;
                Menu::insertControlChangeMenu(menu, target, *effect);
                menu.show();
            }
        });
    }
    if (hasItems) {
        h.placePresetButton([this] {
            if (const auto target = panel.getTarget()) {
                Menu::showPresetMenu(target, effect, false);
            }
        });
    }

    // Capturing h and object by reference works because groupToggle is called only inside build().
    // The callback given to the header lives longer and captures just the block.
    const auto groupToggle = [this, &h, &object](const wchar_t* tip) {
        h.placeGroupToggle([this](bool on) { Edit::EditCommand::setEnableGroupObject(panel.getTarget(), on); }, tip,
                           object && object->groupControl);
    };
    // A picture output other than the basic one gets clipping, group and camera toggles; other
    // outputs get the group toggle alone. Without an output, only the two group control effects
    // get a toggle, and its tip speaks of the group control above them.
    if (output) {
        if ((output->media == Effect::EffectMedia::Video || output->media == Effect::EffectMedia::VideoAudio) &&
            std::wstring(output->name) != L"基本出力") {
            h.placeClippingToggle(
                [this](bool on) { Edit::EditCommand::setEnableClippingObject(panel.getTarget(), on); },
                object && object->clipping);
            groupToggle(L"グループ制御の対象");
            h.placeCameraToggle([this](bool on) { Edit::EditCommand::setEnableCameraObject(panel.getTarget(), on); },
                                object && object->camera);
        } else {
            groupToggle(L"グループ制御の対象");
        }
    } else if (std::wstring(effect->name) == L"グループ制御" || std::wstring(effect->name) == L"グループ制御(音声)") {
        groupToggle(L"上位のグループ制御の対象");
    }

    std::wstring name = EffectSettingRows::displayName(*effect);
    // With an output the title has both names: an input shown as X and an output shown as Y give
    // "X [Y]".
    if (output) {
        name += L" [" + EffectSettingRows::displayName(*output) + L"]";
    }
    h.setName(name);
}

// Makes the rows anew and sets the header's fold mark to match. No items and no output means
// nothing to fold, a hidden effect leaves just the header, and otherwise the output's rows come
// before those of the effect.
void EffectSetting::rebuildRows()
{
    rows.clear();
    // The previous run may have ended inside a folded group, which would hide the first items of
    // this one.
    insideFoldedGroup = false;
    if (effect->items.empty() && !output) {
        header->setFold(EffectSettingHeader::Fold::None);
        return;
    }
    if (effect->hide) {
        header->setFold(EffectSettingHeader::Fold::Folded);
        return;
    }
    header->setFold(EffectSettingHeader::Fold::Unfolded);
    // Starts a fresh focus group, so that the fields of this block's rows don't join those of the
    // block built before it. The second reset below does the same for fields created afterwards.
    resetFocusGroup();
    if (output) {
        appendGroupLabel(output, nullptr);
        appendRows(output);
        // Besides giving the effect's items a heading, this ends a fold left open by the output's
        // last group. If the effect starts with its own group label, appendRows() does that with
        // the label.
        appendGroupLabel(effect, nullptr);
    }
    appendRows(effect);
    resetFocusGroup();
}

// Adds the label row that opens or closes a group and records in insideFoldedGroup whether the
// items that follow are to be left out. A null item asks for a heading over the items before the
// owner's first label; it is skipped when there are no items or the list begins with a label.
void EffectSetting::appendGroupLabel(const std::shared_ptr<Effect::EffectBase>& owner, Effect::EffectItem* item)
{
    // With the labels switched off there would be no way to unfold a group, so insideFoldedGroup
    // stays false and items marked as folded are shown too.
    if (panel.visibleSubGroupLabel != 1) {
        return;
    }
    if (item == nullptr) {
        if (owner->items.empty() || owner->items.front()->typeCode == Effect::EffectItemType::GroupLabel) {
            return;
        }
        rows.push_back(std::make_shared<EffectItemGroupLabelControl>(*this, owner, nullptr));
        // This group has no label item to hold its fold state, so the hidden flag of the owner's
        // first item serves for it.
        insideFoldedGroup = owner->items.front()->hidden;
        return;
    }
    // A label with an empty name closes the group: the items after it show again, whatever the
    // fold state before it.
    if (item->name.empty()) {
        rows.push_back(std::make_shared<EffectItemGroupLabelTerminateControl>(*this, owner));
        insideFoldedGroup = false;
        return;
    }
    rows.push_back(std::make_shared<EffectItemGroupLabelControl>(*this, owner, item));
    insideFoldedGroup = item->hidden;
}

// Turns the items into rows in list order. For a folded label, items a and b, an unnamed label and
// item c, the rows are the label, the terminator and c. An item whose createControl() returns null
// gets no row.
void EffectSetting::appendRows(const std::shared_ptr<Effect::EffectBase>& owner)
{
    for (Effect::EffectItem* item : owner->items) {
        if (item->typeCode == Effect::EffectItemType::GroupLabel) {
            appendGroupLabel(owner, item);
            continue;
        }
        if (insideFoldedGroup) {
            continue;
        }
        if (auto row = item->createControl(this, rowControls, owner)) {
            rows.push_back(std::move(row));
        }
    }
}

// Returns null for an item without a row, which is normal in a folded block or group. Callers have
// to allow for it.
EffectItemBaseControl* EffectSetting::findItemControl(const Effect::EffectItem* item) const
{
    for (const auto& row : rows) {
        if (EffectSettingRows::itemOf(*row) == item) {
            return row.get();
        }
    }
    return nullptr;
}

void EffectSetting::enableRowHover(EffectSetting& block, Effect::EffectItem& item)
{
    if (EffectItemBaseControl* row = block.findItemControl(&item)) {
        row->enableHoverEvent();
    }
}

void EffectSetting::addRowButton(EffectSetting& block, Effect::EffectItem& item, const std::wstring& label,
                                 std::function<void(const std::shared_ptr<Effect::EffectBase>&)> press)
{
    if (EffectItemBaseControl* row = block.findItemControl(&item)) {
        // The button holds the effect weakly, so its callback doesn't prolong the effect's life; a
        // press after the effect is gone does nothing.
        row->addSideButton(label, [press = std::move(press), effect = std::weak_ptr(row->effect)] {
            if (const auto owner = effect.lock()) {
                press(owner);
            }
        });
    }
}

// Picks the first row, from top to bottom, whose item takes files. A folded block has no rows and
// so accepts no drop.
EffectItemBaseControl* EffectSetting::findFileRow() const
{
    for (const auto& row : rows) {
        const Effect::EffectItem* item = EffectSettingRows::itemOf(*row);
        if (item != nullptr && takesFiles(*item)) {
            return row.get();
        }
    }
    return nullptr;
}

// Stacks the rows below the header strip and returns the y where the block ends. A folded block
// ends directly under its header. The entries of extents, ys and rows share one index, so a row
// must not be left out of only one of them.
std::int32_t EffectSetting::layoutRows()
{
    std::int32_t y = headerStrip->layoutHeight;
    if (!effect->hide) {
        std::vector<SettingComponent::RowExtent> extents;
        for (const auto& row : rows) {
            extents.push_back(EffectSettingRows::extentOf(*row));
        }
        std::vector<std::int32_t> ys;
        y = SettingComponent::stackRows(y, extents, ys);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EffectSettingRows::place(*rows[i], ys[i]);
        }
    }
    return y;
}

// Passes either a value change or a section change on to the rows; one call does one of the two,
// not both.
void EffectSetting::refreshRows(bool values)
{
    for (const auto& row : rows) {
        if (values) {
            EffectSettingRows::updateValue(*row);
        } else {
            EffectSettingRows::updateSection(*row);
        }
    }
}

void EffectSetting::refreshChecks()
{
    // The check shows "enabled" while the effect stores "disabled", hence the negation.
    header->setChecks(!effect->disable, effect->lock);
}

// Paints the background behind one row in the colour that fits its owner's state, for rows that
// repaint without the whole block.
void EffectSetting::paintRowBackground(const Effect::EffectBase* owner, const Window::WindowRect& area, bool hovered)
{
    if (!preparePaint()) {
        return;
    }
    const Effect::EffectBase* shown = owner;
    const auto& blocks = panel.getBlocks();
    // The selection is recorded under a block's input effect, not under its output. A row of the
    // first block's output is therefore looked up as that block's effect, or it would stay
    // unmarked while the block is selected.
    if (owner != nullptr && owner->kind == Effect::EffectKind::Output && !blocks.empty() &&
        blocks.front()->output.get() == owner) {
        shown = blocks.front()->effect.get();
    }
    const ClipScope clip(*this, clippedRect.x, clippedRect.y, clippedRect.x + clippedRect.width,
                         clippedRect.y + clippedRect.height, true);
    // The clip puts the origin at the block's visible corner; the area is in window pixels.
    const float left = float(area.x - clippedRect.x);
    const float top = float(area.y - clippedRect.y);
    const float right = left + float(area.width);
    const float bottom = top + float(area.height);
    if (shown == nullptr || shown != selectedEffect) {
        fillRectangle(left, top, right, bottom, (hovered ? brushes->groupingHover : brushes->grouping).createResource());
    } else {
        // Inset by 2 on each side, which keeps the fill off the block's edges, where procPaint()
        // draws the focus frame.
        fillRectangle(left + 2, top + 2, right - 2, bottom - 2, brushes->groupingSelect.createResource());
    }
}

const std::shared_ptr<Control::EditFocusGroup::Group>& EffectSetting::getFocusGroup()
{
    // Creates a group on demand for callers that ask before any block has built its rows.
    if (!focusGroupSlot()) {
        resetFocusGroup();
    }
    return focusGroupSlot();
}

const Effect::EffectBase* EffectSetting::getSelectedEffect()
{
    return selectedEffect;
}

// Finds the block that shows the selected effect, unmarks it and repaints it. The stored pointer
// is just compared here, so it may refer to an effect that no block shows any more; it is then
// dropped without a repaint.
void EffectSetting::clearSelection(SettingComponent& panel)
{
    if (selectedEffect == nullptr) {
        return;
    }
    for (const auto& block : panel.getBlocks()) {
        if (block->effect.get() == selectedEffect) {
            selectedEffect = nullptr;
            block->selected = false;
            panel.repaintControl(*block);
            return;
        }
    }
    selectedEffect = nullptr;
}

void EffectSetting::select()
{
    // Both tests are needed: the flag belongs to this block, the pointer is shared by the blocks,
    // and one can change without the other.
    if (selected && selectedEffect == effect.get()) {
        return;
    }
    // Must run before the new selection is stored, or it would find this block and unmark it
    // again.
    clearSelection(panel);
    selectedEffect = effect.get();
    selected = true;
    panel.repaintControl(*this);
}

// Makes an independent instance from the definition with the same name and fills it with the
// source's item data. The disable and hide flags are set separately. Edits to the source
// afterwards don't reach the copy.
std::shared_ptr<Effect::EffectBase> EffectSetting::copyOf(const Effect::EffectBase& source)
{
    std::shared_ptr<Effect::EffectBase> copy = effectService().findEffect(source.name).createEffect();
    copy->setItemData(source);
    copy->disable = source.disable;
    copy->hide = source.hide;
    return copy;
}

// Tells whether an effect of medium c can go on an object whose first effect has filter medium e.
// Equal values fit, 0 fits anything, 3 also fits 1 and 2, and an object with 3 takes all but 4. So
// (1, 3) and (3, 1) fit, while (1, 2) and (4, 3) don't.
bool EffectSetting::fitsObject(std::uint8_t c, std::uint8_t e)
{
    return c == e || c == 0 || ((e == 1 || e == 2) && c == 3) || (e == 3 && c != 4);
}

void EffectSetting::cutEffect()
{
    const std::shared_ptr<Edit::Object> object = panel.getTarget();
    if (!object || isFirstBlock()) {
        return;
    }
    System::Log::info("Component::EffectSetting::cutEffect", "cut effect");
    panel.clipboard.clear();
    panel.clipboard.push_back(copyOf(*effect));
    // Holds the effect to the end of the call, so the reference passed to removeEffect() stays
    // valid when the object lets go of it.
    const std::shared_ptr<Effect::EffectBase> keep = effect;
    Edit::UpdateSection section = editService()->beginUpdateSection();
    section.markObjectEffectsChanged(object);
    section.beginUndoGroup();
    if (auto* undo = getUndoService()) {
        // The effect list is recorded before the removal; recorded after it, the undo would bring
        // back a list without the effect.
        undo->pushObjectEffect(object);
    }
    object->removeEffect(*keep);
}

// Limited to filters, whereas cutting asks for any block but the first. Copying leaves the object
// unchanged, so it needs no update section or undo step.
void EffectSetting::copyEffect()
{
    if (!panel.getTarget() || !isFilter(*effect)) {
        return;
    }
    System::Log::info("Component::EffectSetting::copyEffect", "copy effect");
    panel.clipboard.clear();
    panel.clipboard.push_back(copyOf(*effect));
}

// Collects this block's effect and those of the blocks after it, in panel order: with blocks A, B,
// C and D, a call on C gives C and D. The result shares ownership, so it survives changes to the
// blocks.
std::vector<std::shared_ptr<Effect::EffectBase>> EffectSetting::effectsFromHere() const
{
    std::vector<std::shared_ptr<Effect::EffectBase>> found;
    bool reached = false;
    for (const auto& block : panel.getBlocks()) {
        reached = reached || block.get() == this;
        if (reached) {
            found.push_back(block->effect);
        }
    }
    return found;
}

void EffectSetting::cutAfterEffect()
{
    const std::shared_ptr<Edit::Object> object = panel.getTarget();
    if (!object || isFirstBlock()) {
        return;
    }
    System::Log::info("Component::EffectSetting::cutAfterEffect", "cut after effect");
    // The removed instances stay alive in the undo record and come back with an undo: the
    // clipboard holds copies, so later edits never change what a paste inserts.
    const std::vector<std::shared_ptr<Effect::EffectBase>> removed = effectsFromHere();
    panel.clipboard.clear();
    for (const auto& item : removed) {
        panel.clipboard.push_back(copyOf(*item));
    }
    Edit::UpdateSection section = editService()->beginUpdateSection();
    section.markObjectEffectsChanged(object);
    section.beginUndoGroup();
    if (auto* undo = getUndoService()) {
        undo->pushObjectEffect(object);
    }
    // Walks the list gathered before the first removal, because the object's own list changes with
    // each pass.
    for (const auto& item : removed) {
        object->removeEffect(*item);
    }
}

void EffectSetting::copyAfterEffect()
{
    if (!panel.getTarget() || !isFilter(*effect)) {
        return;
    }
    System::Log::info("Component::EffectSetting::copyAfterEffect", "copy after effect");
    // The copies are finished before the clipboard is replaced, so an exception on the way leaves
    // its old content in place.
    std::vector<std::shared_ptr<Effect::EffectBase>> copies;
    for (const auto& item : effectsFromHere()) {
        copies.push_back(copyOf(*item));
    }
    panel.clipboard = std::move(copies);
}

// Inserts the clipboard's effects before the given one, or at the end when position is null or not
// in the object's list. Being static, it needs the panel but no block, so it still works after the
// block it was called for has gone.
void EffectSetting::pasteEffect(SettingComponent& panel, const Effect::EffectBase* position)
{
    const std::shared_ptr<Edit::Object> object = panel.getTarget();
    if (!object || panel.clipboard.empty()) {
        return;
    }
    System::Log::info("Component::EffectSetting::pasteEffect", "paste effect");
    const std::vector<std::shared_ptr<Effect::EffectBase>> clipboard = panel.clipboard;
    Edit::UpdateSection section = editService()->beginUpdateSection();
    section.markObjectEffectsChanged(object);
    section.beginUndoGroup();
    if (auto* undo = System::Singleton<Undo::UndoService>::getInstance()) {
        undo->pushObjectEffect(object);
    }
    auto& effects = object->effects;
    // Kept alive while the list changes.
    std::shared_ptr<Effect::EffectBase> before;
    if (position != nullptr) {
        for (const auto& item : effects.list) {
            if (item.get() == position) {
                before = item;
            }
        }
    }
    // The pasted data may come from an object with another number of sections, so each added item
    // is adjusted to the count of this object.
    const std::int32_t sections = object->frame.getSectionCount();
    for (const auto& source : clipboard) {
        // Effects that aren't filters, have no medium or don't suit the object are passed over one
        // by one; the rest of the clipboard is still pasted.
        if (effects.list.empty() || !isFilter(*source) || source->media == Effect::EffectMedia::None ||
            !fitsObject(source->media, effects.list.front()->filterMedia)) {
            continue;
        }
        Effect::EffectDefine& define = effects.findDefine(*source);
        // The new effect is made from its definition first and gets the clipboard's data
        // afterwards, so one clipboard can be pasted many times without sharing instances.
        const std::size_t at = effects.setEffectByDefine(define);
        const std::shared_ptr<Effect::EffectBase> added = effects.list[at];
        added->setItemData(*source);
        for (Effect::EffectItem* item : added->items) {
            item->setSectionCount(sections);
        }
        if (before) {
            effects.moveLastEffectBefore(*added, *before);
            const std::size_t index = effects.findPosition(*added);
            // Moves the mark to whatever now follows the added effect, which keeps the clipboard's
            // order. Pasting X and Y before A in F, A, B gives F, X, A, B with A again as the
            // mark, then F, X, Y, A, B. With nothing behind the added effect, the next ones stay
            // at the end.
            before = index + 1 < effects.list.size() ? effects.list[index + 1] : nullptr;
        }
    }
    effects.normalizeEffects();
}

// Gives the effect the item data of its definition's prototype, after loading the stored defaults
// into the definition. The panel must have a target, since the section count is read from it
// without a test.
void EffectSetting::resetToDefaults(const std::shared_ptr<Effect::EffectBase>& target, bool isOutput)
{
    Effect::EffectService& service = effectService();
    Effect::EffectDefine& define = service.findEffect(target->name);
    define.loadDefaultParameter();
    const Effect::EffectBase* source = define.prototype.get();
    if (isOutput) {
        Effect::EffectDefine& inputDefine = service.findEffect(effect->name);
        inputDefine.loadDefaultParameter();
        // The input's definition can hold defaults for an output of its own. They take precedence
        // over the output's general defaults, but only if they belong to an output of the same
        // name.
        if (inputDefine.defaultOutput && std::wstring(inputDefine.defaultOutput->name) == target->name) {
            source = inputDefine.defaultOutput.get();
        }
    }
    target->setItemData(*source);
    const std::int32_t sections = panel.getTarget()->frame.getSectionCount();
    for (Effect::EffectItem* item : target->items) {
        item->setSectionCount(sections);
    }
}

// Resets the effect and, if there is one, its output, as a single undo group. If the effect's
// definition prefers another output than the present one, the output is changed first and the
// defaults go to the new one.
void EffectSetting::setDefaultSetting()
{
    const std::shared_ptr<Edit::Object> object = panel.getTarget();
    if (!object) {
        return;
    }
    System::Log::infoW("Component::EffectSetting::setDefaultSetting", L"initialize effect [%s]", effect->name);
    Edit::UpdateSection section = editService()->beginUpdateSection();
    section.markObjectEffectsChanged(object);
    section.beginUndoGroup();
    auto* undo = getUndoService();
    if (undo != nullptr) {
        undo->pushEffectUpdate(effect);
    }
    resetToDefaults(effect, false);
    if (!output) {
        return;
    }
    Effect::EffectDefine* defaultOutput = effectService().findEffect(effect->name).getOutputEffect();
    if (defaultOutput != nullptr && !defaultOutput->isDefineOf(*output)) {
        if (undo != nullptr) {
            // Changing the output alters the effect list, so the list is recorded as well as the
            // values.
            undo->pushObjectEffect(object);
        }
        object->addEffect(defaultOutput->getName());
        // The block's own pointer still names the former output. The new one is read from the
        // second place in the list, directly behind the input; without this, the reset below would
        // go to the wrong effect.
        if (object->effects.list.size() > 1) {
            output = object->effects.list[1];
        }
    }
    if (undo != nullptr) {
        undo->pushEffectUpdate(output);
    }
    resetToDefaults(output, true);
}

void EffectSetting::saveDefaultSetting()
{
    // Errors end here in a message box instead of leaving the menu command. The output goes along
    // as a plain pointer, which is null for a block without one.
    try {
        effectService().findEffect(effect->name).saveDefaultParameter(*effect, output.get());
    } catch (const std::exception& error) {
        Dialog::showExceptionBox(error);
    }
}

void EffectSetting::resetDefaultSetting()
{
    try {
        Effect::EffectDefine& define = effectService().findEffect(effect->name);
        // The definition is looked up by name, so this checks that it really is the effect's own
        // before its defaults are discarded.
        if (define.isDefineOf(*effect)) {
            define.resetDefaultParameter();
        }
    } catch (const std::exception& error) {
        Dialog::showExceptionBox(error);
    }
}

void EffectSetting::createAlias()
{
    const std::shared_ptr<Edit::Object> object = panel.getTarget();
    if (!object) {
        return;
    }
    if (isFirstBlock()) {
        Edit::EditCommand::saveObjectAlias(*object);
    } else {
        Edit::EditCommand::saveEffectAlias(*effect);
    }
}

void EffectSetting::toggleFold()
{
    effect->hide = !effect->hide;
    refold();
}

// Brings the block in line with a changed fold state. New rows lack the buttons and hover events
// added to the old ones, so setupEffectSetting() runs again; only then can the panel compute
// positions, move the controls and repaint.
void EffectSetting::refold()
{
    rebuildRows();
    effect->setupEffectSetting(*this);
    panel.layoutEffectSettings();
    panel.procMove();
    panel.repaint();
}

// A filter can be dragged if the effect directly before or after it is a filter too. With an
// input, an output and a single filter it can't move; a second filter makes both draggable.
bool EffectSetting::isDraggable() const
{
    const auto object = panel.getTarget();
    if (!object || !isFilter(*effect)) {
        return false;
    }
    const auto& list = object->effects.list;
    const std::size_t i = object->effects.findPosition(*effect);
    if (i >= list.size()) {
        return false;
    }
    return (i > 0 && isFilter(*list[i - 1])) || (i + 1 < list.size() && isFilter(*list[i + 1]));
}

void EffectSetting::onLButtonDown(std::int32_t, std::int32_t y)
{
    if (mouseCursor != nullptr) {
        const Window::CursorShape shape = isDraggable() ? Window::CursorShape::SizeAll : Window::CursorShape::Arrow;
        mouseCursor->beginCapture(0, y, shape);
        mouseCursor->setCursor(shape);
    }
    // From now until the capture ends, onDragKeyDown() accepts shortcuts for this block.
    pressHeld = true;
    // Handler points are relative to the visible part, which a scrolled block may cut.
    pressWindowY = rect->y + y;
    // Comes after the press is recorded and also applies to blocks that can't be dragged: the
    // selection shows which block the keys will act on.
    select();
}

// Scrolls the panel when the pointer leaves its visible rows and then lets moveByPointer() decide
// on a swap. The vertical distance dy is counted from the point of the press.
void EffectSetting::onMouseDrag(std::int32_t, std::int32_t dy)
{
    if (!selected || !isDraggable()) {
        return;
    }
    const std::int32_t y = pressWindowY + dy;
    const Window::WindowRect& area = panel.rectangle;
    const std::int32_t headerBottom = area.y + panel.headerHeight;
    const std::int32_t bottom = area.y + area.height;
    auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    // A percentage of the overshoot. At 50, a pointer 40 above the header's lower edge scrolls by
    // -20, and one 30 below the panel by 15.
    const double ratio = settings != nullptr ? double(settings->dragAutoScrollRatio) : 50.0;
    if (y < headerBottom) {
        panel.scrollTo(panel.scrollPosition + std::int32_t(std::lround((y - headerBottom) * ratio / 100.0)));
    } else if (y > bottom) {
        panel.scrollTo(panel.scrollPosition + std::int32_t(std::lround((y - bottom) * ratio / 100.0)));
    }
    // Computed after the scrolling, which may have moved the block; the result is the pointer's
    // distance from the block's top.
    moveByPointer(y - fullRect.y);
}

// Swaps this block with a neighbour once the pointer, at distance d from the block's top, has gone
// far enough. A call moves the block by one place at most; longer drags come from repeated calls.
void EffectSetting::moveByPointer(std::int32_t d)
{
    const std::shared_ptr<Edit::Object> object = panel.getTarget();
    if (!object) {
        return;
    }
    auto& blocks = panel.blockList();
    const auto self = std::find_if(blocks.begin(), blocks.end(), [this](const auto& b) { return b.get() == this; });
    if (self == blocks.end()) {
        return;
    }
    const auto& list = object->effects.list;
    // Positions in the effect list and in the block list differ when a block has an output, since
    // that block covers two effects. Both lists are therefore checked separately.
    const std::size_t i = object->effects.findPosition(*effect);
    if (i >= list.size()) {
        return;
    }
    std::vector<std::unique_ptr<EffectSetting>>::iterator other;
    bool up = false;
    if (d < 0) {
        if (self == blocks.begin()) {
            return;
        }
        // Going up, the limit depends on the two heights. A block of 100 under one of 160 has b =
        // -30 and moves when d is below -34. At d = -35 the swap lifts it by 160, so d becomes
        // 125, short of the 134 needed to go back down; the blocks don't flicker. Above a smaller
        // neighbour, b is positive and the limit is -4.
        const std::int32_t b = (fullRect.height - (*(self - 1))->fullRect.height) / 2;
        if (!(d < std::min(b, 0) - 4) || i == 0 || !isFilter(*list[i - 1]) || !isFilter(*effect)) {
            return;
        }
        other = self - 1;
        up = true;
    } else {
        if (self + 1 == blocks.end()) {
            return;
        }
        const std::int32_t next = (*(self + 1))->fullRect.height;
        // Going down, a block of 100 above one of 60 gives m = min(60, 80) = 60 and moves when d
        // exceeds 64. The swap lowers it by 60, so at d = 65 the pointer is then 5 below its top
        // and doesn't ask for a move up.
        const std::int32_t m = std::min(next, (fullRect.height + next) / 2);
        if (!(d > m + 4) || i + 1 >= list.size() || !isFilter(*effect) || !isFilter(*list[i + 1])) {
            return;
        }
        other = self + 1;
    }
    {
        // The section is confined to this scope, so it has ended before the panel lays out its
        // blocks again.
        Edit::UpdateSection section = editService()->beginUpdateSection();
        // The undo group is opened at the first swap and stays open until onCaptureEnd() commits
        // it. A drag across several blocks is thus undone in one step, and a press without a swap
        // leaves no record.
        if (!dragUndoOpen) {
            if (auto* undo = getUndoService()) {
                undo->beginGroup();
                undo->pushObjectEffect(object);
            }
            dragUndoOpen = true;
        }
        if (up) {
            object->effects.moveEffectUp(*effect);
        } else {
            object->effects.moveEffectDown(*effect);
        }
        // The blocks are swapped along with the effects, so both orders agree and no block has to
        // be rebuilt during the drag.
        std::iter_swap(self, other);
    }
    panel.layoutEffectSettings();
    panel.procMove();
    panel.repaint();
}

// Closes the press. If the drag moved something, its undo group is committed and the listeners are
// told once, at the end; the selection is cleared in either case.
void EffectSetting::onCaptureEnd()
{
    pressHeld = false;
    if (dragUndoOpen) {
        dragUndoOpen = false;
        if (auto* undo = getUndoService()) {
            undo->commit();
        }
        if (auto* events = System::Singleton<Event::EventService>::getInstance()) {
            events->objectChangedListeners.call(nullptr);
        }
    }
    clearSelection(panel);
}

// Handles shortcuts while the button is held on the header and returns false to leave a key alone.
// Once a swap has opened the drag's undo group, keys are refused, because a command would mix its
// own undo record into that group.
bool EffectSetting::onDragKeyDown(std::int32_t key)
{
    if (!pressHeld || !panel.getTarget() || dragUndoOpen) {
        return false;
    }
    std::int32_t code = 0;
    if (System::Singleton<Window::ShortcutManager>::getInstance() != nullptr) {
        code = Window::Shortcut::getDefaultCode(key);
    } else {
        // Builds the code by hand when there is no shortcut manager: the key plus 0x4000 for Ctrl,
        // 0x2000 for Shift and 0x1000 for Alt. Ctrl+C is 0x43 with 0x4000, which gives 0x4043.
        code = key | (Platform::Ui::isKeyDown(17) ? 0x4000 : 0) | (Platform::Ui::isKeyDown(16) ? 0x2000 : 0) |
               (Platform::Ui::isKeyDown(18) ? 0x1000 : 0);
    }
    const bool first = isFirstBlock();
    // Delete, copy and cut are refused on the first block, and paste is refused while the
    // clipboard is empty. The cases must match those in runPressKey(), which ignores other codes.
    switch (code) {
    case 46:
        if (first) {
            return false;
        }
        break;
    case 0x4043:
        if (first) {
            return false;
        }
        break;
    case 0x4056:
        if (panel.clipboard.empty()) {
            return false;
        }
        break;
    case 0x4058:
        if (first) {
            return false;
        }
        break;
    default:
        return false;
    }
    runPressKey(code);
    return true;
}

void EffectSetting::runPressKey(std::int32_t code)
{
    // The press is ended before the command runs, since the command may remove the block that
    // holds the capture.
    onCaptureCancel();
    pressHeld = false;
    const std::shared_ptr<Edit::Object> object = panel.getTarget();
    // The block may be gone after the command: keep what it needs.
    const std::shared_ptr<Effect::EffectBase> keep = effect;
    SettingComponent& owner = panel;
    switch (code) {
    case 46: Edit::EditCommand::removeEffect(object, keep.get()); break;
    case 0x4043: copyEffect(); break;
    case 0x4056: pasteEffect(owner, keep.get()); break;
    case 0x4058: cutEffect(); break;
    default: break;
    }
}

void EffectSetting::onContextMenu(std::int32_t, std::int32_t)
{
    const std::shared_ptr<Edit::Object> object = panel.getTarget();
    if (!object) {
        return;
    }
    const std::shared_ptr<Effect::EffectBase> self = effect;
    SettingComponent& owner = panel;
    const bool first = isFirstBlock();
    const bool filter = isFilter(*effect);
    // Wraps a member command for the menu without holding on to the block. When the entry is
    // chosen, the panel is searched for the block showing the same effect; if none does any more,
    // the command is dropped.
    const auto withBlock = [&owner, self](void (EffectSetting::*command)()) {
        return [&owner, self, command] {
            for (const auto& block : owner.getBlocks()) {
                if (block->effect == self) {
                    ((*block).*command)();
                    return;
                }
            }
        };
    };
    Window::PopupMenu menu;
    {
        Window::BaseMenu add(menu, L"フィルタ効果を追加");
        const auto& list = object->effects.list;
        const bool filterObject = !list.empty() && std::wstring(list.front()->name) == L"フィルタオブジェクト";
        Menu::insertEffectChangeMenu(add, object, filterObject ? 203 : 201, SettingComponent::getObjectMedia(*object),
                                     self.get());
    }
    // Adds an entry and greys it out if its condition fails, so the menu keeps the same layout for
    // each effect. The conditions mirror the early returns of the commands.
    const auto insert = [&menu](const wchar_t* caption, std::function<void()> command, bool enabled) {
        const Window::MenuItem item = menu.insertItem(caption, std::move(command));
        Platform::Ui::setItemEnabled(item.menu, item.commandId, enabled);
    };
    insert(L"フィルタ効果を削除", [object, self] { Edit::EditCommand::removeEffect(object, self.get()); }, !first);
    menu.insertSeparator();
    insert(L"切り取り", withBlock(&EffectSetting::cutEffect), !first);
    insert(L"コピー", withBlock(&EffectSetting::copyEffect), filter);
    insert(L"貼り付け", [&owner, self] { pasteEffect(owner, self.get()); }, !panel.clipboard.empty());
    insert(L"以降を切り取り", withBlock(&EffectSetting::cutAfterEffect), !first);
    insert(L"以降をコピー", withBlock(&EffectSetting::copyAfterEffect), filter);
    if (output) {
        menu.insertSeparator();
        const std::uint8_t media = object->effects.list.front()->media;
        {
            Window::BaseMenu inputs(menu, L"オブジェクトの入力切替");
            Menu::insertEffectChangeMenu(inputs, object, Effect::EffectKind::Input, media, nullptr);
        }
        {
            Window::BaseMenu outputs(menu, L"オブジェクトの出力切替");
            Menu::insertEffectChangeMenu(outputs, object, Effect::EffectKind::Output, media, nullptr);
        }
    }
    menu.insertSeparator();
    menu.insertItem(L"設定を初期化", withBlock(&EffectSetting::setDefaultSetting));
    {
        Window::BaseMenu save(menu, L"設定を保存");
        save.insertItem(L"現在の設定を初期値にする", withBlock(&EffectSetting::saveDefaultSetting));
        save.insertItem(L"初期値を標準に戻す", withBlock(&EffectSetting::resetDefaultSetting));
    }
    menu.insertItem(L"エイリアスを作成", withBlock(&EffectSetting::createAlias));
    menu.insertSeparator();
    menu.insertItem(L"全ての項目を折りたたみ/展開", [&owner] { owner.foldAll(); });
    menu.insertSeparator();
    owner.createWindowMenu(menu);
    // Marks the block the menu belongs to while the menu is open. The callback that clears the
    // mark captures the panel and not this block, which a chosen command may have destroyed.
    select();
    menu.show([&owner] { clearSelection(owner); });
}

// Gives the row that would take the drop, or null. Only the first file counts; the effect is asked
// about its extension, with the row's item passed in the event.
EffectItemBaseControl* EffectSetting::findDropRow(const Platform::Ui::DropData& drop)
{
    EffectItemBaseControl* row = findFileRow();
    if (row == nullptr || drop.files.empty()) {
        return nullptr;
    }
    Effect::EffectEvent event{};
    event.argument.pointer = EffectSettingRows::itemOf(*row);
    return effect->acceptsFileExtension(event, {drop.files.front()}) ? row : nullptr;
}

bool EffectSetting::onDragOver(std::int32_t, std::int32_t, Platform::Ui::DropData& drop)
{
    // Uses the same test as onDrop(), so the tip appears exactly when a drop would be accepted.
    if (findDropRow(drop) == nullptr) {
        return false;
    }
    Window::ToolTips::showAtCursor(L"ファイルを設定", 0);
    return true;
}

bool EffectSetting::onDrop(std::int32_t, std::int32_t, Platform::Ui::DropData& drop)
{
    EffectItemBaseControl* row = findDropRow(drop);
    if (row == nullptr) {
        return false;
    }
    EffectSettingRows::updateFile(*row, drop.files.front());
    return true;
}

// Paints from back to front: background, header and rows, with the focus frame last so that no row
// covers it. An empty block is skipped.
void EffectSetting::procPaint()
{
    if (!preparePaint() || fullRect.width <= 0 || fullRect.height <= 0) {
        return;
    }
    const PaintScope paint(*this);
    fillArea((selected ? brushes->groupingSelect : brushes->grouping).createResource());
    headerLine->procPaint();
    header->procPaint();
    for (const auto& row : rows) {
        EffectSettingRows::paint(*row);
    }
    if (selected) {
        drawRectangle(0, 0, fullRect.width, fullRect.height, brushes->borderFocus.createResource(), 2, nullptr);
    }
}

void EffectSetting::procMove()
{
    // rowControls has its own copy of the host, taken at construction, so it is renewed before the
    // positions are computed from it.
    rowControls.host = list->host;
    rowControls.updateRect();
}

}  // namespace Component

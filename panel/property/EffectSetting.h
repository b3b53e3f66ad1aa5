#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panel/property/EffectSettingSelect.h"
#include "window/widget/EditFocusGroup.h"
#include "project/undo/UndoInstance.h"
#include "window/WindowControl.h"
#include "window/WindowControlRenderTarget.h"

namespace Control {
class LayoutControl;
class RectControl;
}  // namespace Control
namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
class EffectDefine;
class EffectItem;
}  // namespace Effect

namespace Component {

class EffectItemBaseControl;
class EffectSettingHeader;
class SettingComponent;

// One block of the property panel: the header strip and the rows of one effect of the
// target object. An input's block also holds the output after it and shows its rows first.
// It carries the block commands (cut, copy, paste, defaults, aliases, removal), lets filter
// blocks be reordered by dragging, takes dropped files and paints its rows' background.
class EffectSetting : public Window::WindowControlRenderTarget, public EffectSettingSelect, public Undo::UndoInstance {
public:
    EffectSetting(SettingComponent& panel, Window::WindowControlList* list,
                  const std::shared_ptr<Effect::EffectBase>& effect);
    EffectSetting(SettingComponent& panel, Window::WindowControlList* list,
                  const std::shared_ptr<Effect::EffectBase>& input, const std::shared_ptr<Effect::EffectBase>& output);
    ~EffectSetting() override;
    EffectSetting(const EffectSetting&) = delete;
    EffectSetting& operator=(const EffectSetting&) = delete;

    void rebuildRows();
    EffectItemBaseControl* findItemControl(const Effect::EffectItem* item) const;
    // The effects' row set-up (the effect hooks' enableRowHover and addRowButton): resting on the
    // item's row sends the hover event; a button at the row's right end runs press with the
    // block's effect. Nothing when the item has no row.
    static void enableRowHover(EffectSetting& block, Effect::EffectItem& item);
    static void addRowButton(EffectSetting& block, Effect::EffectItem& item, const std::wstring& label,
                             std::function<void(const std::shared_ptr<Effect::EffectBase>&)> press);
    // Fills the caller's rectangle (window pixels) with the block background for the effect.
    void paintRowBackground(const Effect::EffectBase* effect, const Window::WindowRect& area, bool hovered);
    static void clearSelection(SettingComponent& panel);
    // The effect of the selected block, or null.
    static const Effect::EffectBase* getSelectedEffect();
    // The group the text inputs of the rows being built join, so that Tab moves among them.
    static const std::shared_ptr<Control::EditFocusGroup::Group>& getFocusGroup();

    // Block commands.
    void cutEffect();
    void copyEffect();
    // Before the position effect, or appended when it is null.
    static void pasteEffect(SettingComponent& panel, const Effect::EffectBase* position);
    void cutAfterEffect();
    void copyAfterEffect();
    void setDefaultSetting();
    void saveDefaultSetting();
    void resetDefaultSetting();
    void createAlias();
    // A copy with the same item values and disabled and folded flags.
    static std::shared_ptr<Effect::EffectBase> copyOf(const Effect::EffectBase& effect);
    // Whether a filter of media c fits an object whose first effect's output media is e.
    static bool fitsObject(std::uint8_t c, std::uint8_t e);

    // Fold or unfold the whole effect (the header's fold icon).
    void toggleFold();
    // After a fold: rows again, the effect's own adjustments, the panel laid out and painted.
    void refold();
    // The block's first row that takes files, or null.
    EffectItemBaseControl* findFileRow() const;
    // That row when the effect takes the drop's first file, or null.
    EffectItemBaseControl* findDropRow(const Platform::Ui::DropData& drop);

    void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
    bool onDragKeyDown(std::int32_t key) override;
    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onCaptureEnd() override;
    void onContextMenu(std::int32_t x, std::int32_t y) override;
    bool onDragOver(std::int32_t x, std::int32_t y, Platform::Ui::DropData& drop) override;
    bool onDrop(std::int32_t x, std::int32_t y, Platform::Ui::DropData& drop) override;
    void procPaint() override;
    void procMove() override;

    bool isFirstBlock() const;
    bool isInputBlock() const { return output != nullptr; }
    // Whether the press may start a reorder drag.
    bool isDraggable() const;
    // One swap with the neighbour when the pointer went far enough; d is the pointer's y
    // relative to the block's top.
    void moveByPointer(std::int32_t d);
    // Stacks the rows below the header strip; answers the block's height.
    std::int32_t layoutRows();
    // Every row shows the values of the panel's current section, or reloads its value.
    void refreshRows(bool values);
    // The enable and lock checks take the effect's flags again.
    void refreshChecks();

    SettingComponent& panel;
    bool dragUndoOpen = false;
    std::shared_ptr<Effect::EffectBase> effect;
    std::shared_ptr<Effect::EffectBase> output;
    Window::WindowControlList rowControls;
    std::unique_ptr<Control::LayoutControl> headerStrip;
    std::unique_ptr<Control::RectControl> headerLine;
    std::unique_ptr<EffectSettingHeader> header;
    std::vector<std::shared_ptr<EffectItemBaseControl>> rows;
    bool insideFoldedGroup = false;
    // The press, in window pixels, while a draggable block is held.
    std::int32_t pressWindowY = 0;
    bool pressHeld = false;

private:
    void build();
    // The effects of this block and every later one, in block order.
    std::vector<std::shared_ptr<Effect::EffectBase>> effectsFromHere() const;
    void appendGroupLabel(const std::shared_ptr<Effect::EffectBase>& owner, Effect::EffectItem* item);
    void appendRows(const std::shared_ptr<Effect::EffectBase>& owner);
    void select();
    void resetToDefaults(const std::shared_ptr<Effect::EffectBase>& target, bool isOutput);
    void runPressKey(std::int32_t code);
};

}  // namespace Component

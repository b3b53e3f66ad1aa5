#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/EventService.h"
#include "window/WindowControlRenderTarget.h"
#include "window/widget/LayoutControl.h"

namespace Control {
class CheckButtonControl;
class TextButtonControl;
class TextControl;
class TextIconButtonControl;
}  // namespace Control
namespace Edit {
class Object;
class UpdateSection;
}  // namespace Edit
namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Component {

class EffectSetting;
class SettingComponent;

// One row of an effect block: the name and value of one item. The panel drives rows through
// the virtual operations below; EffectItemControl adds the road every value edit takes.
class EffectItemBaseControl : public Window::WindowControlRenderTarget, public Event::EventInstance {
public:
    // What a transaction of a row tells the panels besides the object change and the time panel.
    struct ChangeFlags {
        bool colorPanel = false;
        bool textPanel = false;
        bool itemValues = false;
        bool effects = false;
    };
    // Writes a value into an item of the given object (the target or another selected one).
    using ItemWrite = std::function<void(Effect::EffectItem& item, Edit::Object* object)>;
    // A further condition a candidate item on another selected object must meet.
    using ItemMatch = std::function<bool(const Effect::EffectItem& candidate)>;
    // An item of another selected object that an edit also writes.
    struct Match {
        std::shared_ptr<Edit::Object> object;
        std::shared_ptr<Effect::EffectBase> effect;
        Effect::EffectItem* item;
    };
    using MatchList = std::vector<Match>;

    // Made in the block's row list; the block may be null (rows made outside a panel).
    EffectItemBaseControl(EffectSetting* block, Window::WindowControlList& rows,
                          const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t height);
    ~EffectItemBaseControl() override;

    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseEnter() override;
    void onMouseLeave() override;
    void onMouseHover() override;
    void procPaint() override;
    // The layout rule, then the row's share [start, end) of the width.
    void updateRect() override;

    // The item the row shows; none for rows without a value.
    virtual Effect::EffectItem* getItem() const;
    // A file dropped on the block for this row.
    virtual void updateFile(const std::wstring& path);
    // The panel's section changed: show that section's values.
    virtual void updateSection();
    // The item changed elsewhere: show its value again.
    virtual void updateValue();

    // Resting on the row asks the effect for its hover text (event 100 with the item).
    void enableHoverEvent();
    // A button of the header's width at the right end of the value area (its label translated);
    // the widgets that reached that end give it room. A click runs press.
    Control::TextIconButtonControl& addSideButton(const std::wstring& label, std::function<void()> press);

    // The item's name after its first "::", translated in the effect's section.
    static std::wstring makeLabel(const Effect::EffectItem& item, const Effect::EffectBase& effect);
    // A fixed text of a row through the language table's menu entries.
    static std::wstring translate(const wchar_t* text);
    // A fixed text of this row ("未選択", a tooltip), translated as its label is.
    std::wstring translateText(const wchar_t* text) const;

    // The panel's target object; none without a panel.
    std::shared_ptr<Edit::Object> getTargetObject() const;
    // The panel's current section index; 0 without a panel.
    std::int32_t getSectionIndex() const;

    // Sets the horizontal range; a row starting after 0 has no left margin.
    void setHorizontalRange(float start, float end);

    // A child widget made inside the value area, painted after the earlier ones.
    template <class T, class... Args>
    T& addChild(Args&&... args)
    {
        auto made = std::make_unique<T>(valueArea.get(), std::forward<Args>(args)...);
        T& child = *made;
        children.push_back(std::move(made));
        return child;
    }

    EffectSetting* const block;
    // The block's effect that owns the item; never replaced.
    const std::shared_ptr<Effect::EffectBase> effect;
    SettingComponent* const panel;
    const std::int32_t headerWidth;
    const std::int32_t marginWidth;
    std::unique_ptr<Control::LayoutControl> valueArea;
    std::vector<std::unique_ptr<Window::WindowControl>> children;
    float rangeStart = 0.0f;
    float rangeEnd = 1.0f;
    std::function<void()> clickCallback;
    std::function<void()> hoverCallback;

protected:
    // One value edit as one transaction and, when anything changed, one undo step: the item
    // first (the effect notified), then every matching item of the other selected objects,
    // then updateValue. Its close may destroy the row: the caller reads nothing of it after.
    void applyEdit(const ItemWrite& write, const ItemMatch& match, const ChangeFlags& flags);
    // A gesture (a slider drag, typing) is one undo step: begin records the effects it may
    // change, each change is a transaction that commits nothing, end commits.
    void beginGestureEdit();
    void applyGestureEdit(const ItemWrite& write, const ItemMatch& match, const ChangeFlags& flags);
    void endGestureEdit();
    // The items of the other selected objects that stand where the row's item stands: same
    // position in an effect of the same type, same type code, same name and the match.
    MatchList findMatchingItems(const ItemMatch& match) const;
    // Background of the row in the block's colours, hovered or not.
    void paintRowBackground(bool hover);
    // Repaints the row at once (background and children).
    void repaint();
    // A click on a source row's name with Alt held is not a menu press: a double click opens
    // the effect's scene. True when Alt was held, so the caller shows no menu.
    bool pressNameWithAlt();
    // The name button at the row's left, the header width wide; a click on it runs press.
    Control::TextButtonControl& addNameButton(const std::wstring& label, std::function<void()> press);
    // A check box on the block's grouping colour and the label right of it; a click on the
    // label or the blank part of the row toggles it as the box does.
    void addLabelledCheck(const std::wstring& text, std::int32_t height, Control::CheckButtonControl*& box,
                          Control::TextControl*& label);

private:
    void runEdit(const ItemWrite& write, const ItemMatch& match, const ChangeFlags& flags, bool record);
};

}  // namespace Component

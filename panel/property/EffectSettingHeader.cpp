/*
 * Builds and paints the header strip of an effect block: a fold icon, the name, and a row of
 * optional buttons. The constructor makes only the fixed parts; each optional button exists once
 * its own place method has been called, and it takes the next slot in call order. Clicks go to the
 * callbacks handed in, while folding and presses on the strip itself go to the owning block.
 * Painting reads the block's selection and the strip's hover state afresh, so buttons and
 * background stay in step.
 */
#include "panel/property/EffectSettingHeader.h"

#include <array>
#include <vector>

#include "core/SettingService.h"
#include "effect/EffectBase.h"
#include "media/resource/StyleImageSet.h"
#include "panel/property/EffectSetting.h"
#include "window/MouseCursor.h"
#include "window/widget/BitmapButtonControl.h"
#include "window/widget/CheckBitmapButtonControl.h"
#include "window/widget/CheckButtonControl.h"
#include "window/widget/IconButtonControl.h"
#include "window/widget/LayoutControl.h"
#include "window/widget/TextControl.h"

namespace Component {

namespace {

// Pictures of the style's image set by index: lock (on, off), clipping, group control, camera, switch.
constexpr std::size_t kLockOn = 8;
constexpr std::size_t kLockOff = 9;
constexpr std::size_t kClippingOn = 10;
constexpr std::size_t kClippingOff = 11;
constexpr std::size_t kGroupOn = 12;
constexpr std::size_t kGroupOff = 13;
// The camera pair is 0 and 2, not neighbours like the others, so an off index can't be worked out
// as on + 1 and makeToggle takes both.
constexpr std::size_t kCameraOn = 0;
constexpr std::size_t kCameraOff = 2;
constexpr std::size_t kSwitch = 5;

const Media::Icon& foldedIcon()
{
    // Static because the icon keeps a pointer to these points, and setFold in turn stores the
    // icon's address in the control. The tip is at x 0.7, so the triangle points right.
    static const std::array<Platform::Draw::PointF, 3> triangle = {
        Platform::Draw::PointF{0.35f, 0.25f}, Platform::Draw::PointF{0.7f, 0.5f}, Platform::Draw::PointF{0.35f, 0.75f}};
    static const Media::Icon icon{&triangle, nullptr, nullptr};
    return icon;
}

const Media::Icon& unfoldedIcon()
{
    // Here the two upper corners share y 0.35 and the tip is at y 0.7, so the triangle points
    // down.
    static const std::array<Platform::Draw::PointF, 3> triangle = {
        Platform::Draw::PointF{0.25f, 0.35f}, Platform::Draw::PointF{0.75f, 0.35f}, Platform::Draw::PointF{0.5f, 0.7f}};
    static const Media::Icon icon{&triangle, nullptr, nullptr};
    return icon;
}

}  // namespace

const Media::Icon& getFoldIcon(bool folded)
{
    return folded ? foldedIcon() : unfoldedIcon();
}

const Media::Icon& getPresetIcon()
{
    // Three horizontal strokes at heights 0.3, 0.5 and 0.7, the last one shorter, ending at x 0.55
    // instead of 0.75. They are static for the same reason as the triangles: the icon holds their
    // address.
    static const std::vector<Media::IconLine> lines = {{0.25f, 0.3f, 0.75f, 0.3f, 0.08f},
                                                       {0.25f, 0.5f, 0.75f, 0.5f, 0.08f},
                                                       {0.25f, 0.7f, 0.55f, 0.7f, 0.08f}};
    static const Media::Icon icon{nullptr, nullptr, &lines};
    return icon;
}

namespace {

std::int32_t itemHeightMetric()
{
    // A metric of zero or less falls back to 22, so the slot arithmetic in place never works with
    // an empty or negative height.
    return Setting::Metric::settingItemHeight > 0 ? Setting::Metric::settingItemHeight : 22;
}

}  // namespace

// The item height is read once and serves as the unit for the whole strip. With 22, the fold icon
// is 22 wide and the name starts at 24.
EffectSettingHeader::EffectSettingHeader(EffectSetting& block, Window::WindowControl* strip)
    : WindowControlRenderTarget(strip, 0, 2, 0, 0), block(block), itemHeight(itemHeightMetric())
{
    const std::int32_t c = itemHeight;
    headerRow = std::make_unique<Control::LayoutControl>(this, 0, 0, 0, c);
    foldIcon = std::make_unique<Control::IconButtonControl>(headerRow.get(), 0, 0, c, 0);
    foldIcon->iconBrush = &brushes->text;
    nameLabel = std::make_unique<Control::TextControl>(headerRow.get(), c + 2, 0, 0, 0, L"", 2);
    buttonRow = std::make_unique<Control::LayoutControl>(headerRow.get(), 0, 4, 0, -2);
}

EffectSettingHeader::~EffectSettingHeader()
{
    // Children go before the controls they were created in: buttons before buttonRow, then the
    // label and fold icon, and headerRow last. Keep this order when adding a control, since each
    // child was given a raw pointer to its parent.
    presetButton.reset();
    switchButton.reset();
    clippingToggle.reset();
    cameraToggle.reset();
    groupToggle.reset();
    enableCheck.reset();
    lockToggle.reset();
    buttonRow.reset();
    nameLabel.reset();
    foldIcon.reset();
    headerRow.reset();
}

// Gives a new button the next slot and shortens the name to make room. With an itemHeight of 22
// the first button gets layoutX -22 and width 16, the second layoutX -44, and the name's
// layoutWidth goes from -22 to -44. Nothing here gives a slot back, so placing the same kind of
// button twice uses up two.
void EffectSettingHeader::place(Window::WindowControl& control)
{
    const std::int32_t k = ++placedCount;
    control.layoutX = -k * itemHeight;
    control.layoutY = 0;
    control.layoutWidth = itemHeight - 6;
    control.layoutHeight = 0;
    // The layout fields are plain values; updateRect has to follow them for the new position to
    // take effect.
    control.updateRect();
    nameLabel->layoutX = itemHeight + 2;
    nameLabel->layoutY = 0;
    nameLabel->layoutWidth = -placedCount * itemHeight;
    nameLabel->layoutHeight = 0;
    nameLabel->updateRect();
}

namespace {

// Shared set-up of the picture toggles; the caller still has to store the result and place it. The
// background function captures the header by reference, so the toggle must not outlive it.
template <class Toggle>
std::unique_ptr<Toggle> makeToggle(EffectSettingHeader& header, Window::WindowControl* row, std::size_t on,
                                   std::size_t off, bool state, const std::wstring& toolTip,
                                   std::function<void(bool)> callback)
{
    auto toggle = std::make_unique<Toggle>(row, 0, 0, 0, 0, false);
    // Without a style image set the toggle still works but is given no pictures.
    if (toggle->images != nullptr) {
        toggle->onBitmap = toggle->images->bitmaps[on].createResource();
        toggle->offBitmap = toggle->images->bitmaps[off].createResource();
    }
    // The state is assigned before the callback is attached, so setting up the toggle doesn't
    // report a change.
    toggle->checkState = state;
    toggle->toolTipText = toolTip;
    toggle->backgroundBrushFunction = [&header]() { return header.getButtonBackground(); };
    toggle->setCheckCallback(
        [callback = std::move(callback)](Control::CheckButtonControl& button) { callback(button.checkState); });
    return toggle;
}

}  // namespace

void EffectSettingHeader::placeEnableCheck(std::function<void(bool)> callback, const std::wstring& toolTip, bool on)
{
    // A plain check button with no on and off pictures, hence not made through makeToggle.
    enableCheck = std::make_unique<Control::CheckButtonControl>(buttonRow.get(), 0, 0, 0, 0);
    enableCheck->checkState = on;
    enableCheck->toolTipText = toolTip;
    enableCheck->backgroundBrushFunction = [this]() { return getButtonBackground(); };
    enableCheck->setCheckCallback(
        [callback = std::move(callback)](Control::CheckButtonControl& button) { callback(button.checkState); });
    place(*enableCheck);
}

void EffectSettingHeader::placeLockToggle(std::function<void(bool)> callback, bool on)
{
    lockToggle = makeToggle<Control::CheckBitmapButtonControl>(*this, buttonRow.get(), kLockOn, kLockOff, on,
                                                               L"プレビュー編集の操作をロック", std::move(callback));
    place(*lockToggle);
}

void EffectSettingHeader::placeGroupToggle(std::function<void(bool)> callback, const std::wstring& toolTip, bool on)
{
    groupToggle = makeToggle<Control::CheckBitmapButtonControl>(*this, buttonRow.get(), kGroupOn, kGroupOff, on,
                                                                toolTip, std::move(callback));
    place(*groupToggle);
}

void EffectSettingHeader::placeCameraToggle(std::function<void(bool)> callback, bool on)
{
    cameraToggle = makeToggle<Control::CheckBitmapButtonControl>(*this, buttonRow.get(), kCameraOn, kCameraOff, on,
                                                                 L"カメラ制御の対象", std::move(callback));
    place(*cameraToggle);
}

void EffectSettingHeader::placeClippingToggle(std::function<void(bool)> callback, bool on)
{
    clippingToggle = makeToggle<Control::CheckBitmapButtonControl>(
        *this, buttonRow.get(), kClippingOn, kClippingOff, on,
        L"クリッピングオブジェクトの有効・無効\n下位レイヤーのオブジェクトを切り抜きする", std::move(callback));
    place(*clippingToggle);
}

void EffectSettingHeader::placeSwitchButton(const std::wstring& toolTip, std::function<void()> callback)
{
    switchButton = std::make_unique<Control::BitmapButtonControl>(buttonRow.get(), 0, 0, 0, 0);
    if (switchButton->images != nullptr) {
        switchButton->bitmap = switchButton->images->bitmaps[kSwitch].createResource();
    }
    switchButton->toolTipText = toolTip;
    // The callback takes no arguments, so the lambda drops the button that the control passes.
    switchButton->clickCallback = [callback = std::move(callback)](Control::ButtonControl&) { callback(); };
    place(*switchButton);
}

void EffectSettingHeader::placePresetButton(std::function<void()> callback)
{
    presetButton = std::make_unique<Control::IconButtonControl>(buttonRow.get(), 0, 0, 0, 0);
    presetButton->icon = &getPresetIcon();
    presetButton->toolTipText = L"プリセットを適用";
    presetButton->clickCallback = [callback = std::move(callback)](Control::ButtonControl&) { callback(); };
    place(*presetButton);
}

// Sets the icon, the click action and the enabled flag together, so that they agree with the
// state. It doesn't repaint.
void EffectSettingHeader::setFold(Fold state)
{
    fold = state;
    switch (state) {
    case Fold::None:
        // The control itself stays, so the name keeps its left edge whether or not the block can
        // fold.
        foldIcon->icon = nullptr;
        foldIcon->clickCallback = nullptr;
        foldIcon->enabled = 0;
        break;
    case Fold::Folded:
    case Fold::Unfolded:
        foldIcon->icon = state == Fold::Folded ? &foldedIcon() : &unfoldedIcon();
        foldIcon->enabled = 1;
        foldIcon->clickCallback = [this](Control::ButtonControl&) { block.toggleFold(); };
        break;
    }
}

void EffectSettingHeader::setName(const std::wstring& text)
{
    nameLabel->text = text;
}

// Writes the states directly instead of going through a click, so the effect's own flags can be
// shown again without running the callbacks. A check that was never placed is skipped.
void EffectSettingHeader::setChecks(bool enable, bool lock)
{
    if (enableCheck) {
        enableCheck->checkState = enable;
    }
    if (lockToggle) {
        lockToggle->checkState = lock;
    }
}

// Selection wins over hover: a selected block under the pointer still gets the selected brush. The
// result is null when there are no style brushes.
Resource::StyleBrushSet::Solid* EffectSettingHeader::getButtonBackground()
{
    if (brushes == nullptr) {
        return nullptr;
    }
    if (block.selected) {
        return &brushes->groupingSelect;
    }
    return hovered != 0 ? &brushes->groupingHover : &brushes->grouping;
}

void EffectSettingHeader::onLButtonDown(std::int32_t x, std::int32_t y)
{
    // The press goes on as the block's: it selects it or starts a reorder drag.
    if (mouseCursor != nullptr) {
        mouseCursor->passCapture(&block);
    }
    // Turns strip coordinates into block coordinates through the two window positions. If the
    // strip's top is at 32 and the block's at 30, a press at y 5 reaches the block as 7.
    block.onLButtonDown(x + rect->x - block.rect->x, y + rect->y - block.rect->y);
}

void EffectSettingHeader::onMouseEnter()
{
    // The hover state affects both the strip's background and the button brushes, so the whole
    // strip is drawn again.
    repaint();
}

void EffectSettingHeader::onMouseLeave()
{
    repaint();
}

void EffectSettingHeader::repaint()
{
    if (!preparePaint()) {
        return;
    }
    // procPaint opens only a PaintScope, so a repaint outside a larger painting pass needs its own
    // DrawScope around it.
    const DrawScope draw(*this);
    procPaint();
}

void EffectSettingHeader::procPaint()
{
    if (!preparePaint() || fullRect.width <= 0 || fullRect.height <= 0) {
        return;
    }
    // The background comes first because it fills the full rectangle and would cover the controls
    // drawn below.
    block.paintRowBackground(block.effect.get(), fullRect, hovered != 0);
    const PaintScope paint(*this);
    Resource::StyleBrushSet::Solid* background = getButtonBackground();
    // These two buttons have no background function, so the current brush is handed to them on
    // each paint; the checks and toggles fetch theirs through getButtonBackground.
    if (switchButton) {
        switchButton->backgroundBrush = background;
    }
    if (presetButton) {
        presetButton->backgroundBrush = background;
    }
    foldIcon->procPaint();
    nameLabel->procPaint();
    for (Control::ButtonControl* button :
         std::initializer_list<Control::ButtonControl*>{lockToggle.get(), enableCheck.get(), groupToggle.get(),
                                                        cameraToggle.get(), clippingToggle.get(), switchButton.get(),
                                                        presetButton.get()}) {
        // Buttons that were never placed are null in this list.
        if (button != nullptr) {
            button->procPaint();
        }
    }
}

void EffectSettingHeader::procMove() {}

}  // namespace Component

/*
 * Draws the preview's rendered frame and turns mouse and key input into work on the handles that
 * lie over it. A paint records where the frame was drawn and lays the handles out again when that
 * changed, so hover tests meet the handles where they were painted. A press stores its point
 * before it is passed on, and beginCapture starts the mouse capture from that stored point. Drag
 * steps then go to dragStep, and the end of the capture, a cancel or the release of a held key
 * closes the drag through endDrag.
 */
#include "panel/preview/PreviewVideoControl.h"

#include <cmath>

#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "effect/EffectBase.h"
#include "media/RenderTargetWindow.h"
#include "panel/preview/AnchorPainter.h"
#include "platform/draw/Bitmap.h"
#include "platform/ui/VirtualKey.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "window/MouseCursor.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"

namespace Component {

namespace {

constexpr int kPreviewVideoShift = 16;
constexpr int kPreviewVideoControlKey = 17;
constexpr int kPreviewVideoAlt = 18;

// The name a handle's tooltip gives its effect: the object's own for its input and output.
std::wstring previewVideoEffectName(const Edit::Object& object, Effect::EffectBase& effect)
{
    const auto& list = object.effects.list;
    const bool first = !list.empty() && list.front().get() == &effect;
    if (!first && effect.kind != Effect::EffectKind::Output) {
        return effect.getDisplayName();
    }
    if (!object.name.empty()) {
        return object.name;
    }
    // An empty list gets this far only with an output effect, since no effect can then be the
    // first one; front() below needs at least one entry.
    if (list.empty()) {
        return effect.getDisplayName();
    }
    Effect::EffectBase* named = list.front().get();
    // An unnamed object that starts with this filter entry is named after its second effect. If
    // the entry stands alone there is no second effect, and its own name is used.
    if (list.size() >= 2 && std::wstring(named->name) == L"フィルタオブジェクト") {
        named = list[1].get();
    }
    return named->getDisplayName();
}

std::wstring previewVideoWord(const wchar_t* word)
{
    return Translate::TranslateService::translateMessage(word);
}

}  // namespace

PreviewVideoControl::PreviewVideoControl(PreviewControl& owner, Window::WindowControl* parent, std::int32_t x,
                                         std::int32_t y, std::int32_t width, std::int32_t height)
    : WindowControlRenderTarget(parent, x, y, width, height), previewControl(owner)
{
    // A right press drags the camera view; the middle button, the wheel, drops and the
    // context menu stay with the preview control and its panel.
    acceptRightButton = 1;
}

void PreviewVideoControl::procMove() {}

void PreviewVideoControl::layoutAnchors()
{
    layoutItems(frameRect, static_cast<float>(fullRect.width));
}

PreviewVideoControl::Modifiers PreviewVideoControl::heldModifiers()
{
    // The values fill Modifiers by position, so shift, control and alt must stay in the order of
    // its members.
    return {Platform::Ui::isKeyDown(kPreviewVideoShift), Platform::Ui::isKeyDown(kPreviewVideoControlKey),
            Platform::Ui::isKeyDown(kPreviewVideoAlt)};
}

void PreviewVideoControl::onMouseMove(std::int32_t x, std::int32_t y)
{
    // Handler points are of the visible part; the handles lie on the full rectangle.
    const float cx = static_cast<float>(x + clippedRect.x - fullRect.x);
    // With 40 rows cut off at the top, clippedRect.y - fullRect.y is 40, and a point at y 5 of the
    // visible part becomes 45 on the full rectangle.
    const float cy = static_cast<float>(y + clippedRect.y - fullRect.y);
    if (!hoverAt(cx, cy)) {
        return;
    }
    previewControl.repaintCanvas();
    if (AnchorControl::hovered.item != nullptr) {
        trackMouseHover();
    }
}

void PreviewVideoControl::onMouseDrag(std::int32_t dx, std::int32_t dy)
{
    // Shift is read at each step, so pressing or letting go of it in mid-drag counts from the next
    // movement on.
    dragStep(dx, dy, Platform::Ui::isKeyDown(kPreviewVideoShift));
}

void PreviewVideoControl::onCaptureCancel()
{
    endDrag();
}

bool PreviewVideoControl::onDragKeyDown(std::int32_t key)
{
    // A dragState of 0 means that no drag is under way; the key is then reported as not handled.
    if (dragState == 0) {
        return false;
    }
    return dragKey(key, Window::Shortcut::getDefaultCode(key), Platform::Ui::isKeyDown(kPreviewVideoShift));
}

void PreviewVideoControl::onHoldKeyRelease()
{
    endDrag();
    if (auto* edit = System::Singleton<Edit::EditService>::getInstance()) {
        edit->clickClearSelection(static_cast<Window::WindowMouse*>(this));
    }
}

void PreviewVideoControl::onLButtonDown(std::int32_t x, std::int32_t y)
{
    // Stored before leftPress, because beginCapture reads the press point from these members and
    // not from its arguments.
    pressX_ = x;
    pressY_ = y;
    leftPress(mouseCursor != nullptr && mouseCursor->isDoubleClick(), heldModifiers());
}

void PreviewVideoControl::onRButtonDown(std::int32_t x, std::int32_t y)
{
    pressX_ = x;
    pressY_ = y;
    rightPress(heldModifiers());
}

void PreviewVideoControl::onMouseLeave()
{
    if (clearHover()) {
        previewControl.repaintCanvas();
    }
}

void PreviewVideoControl::onCaptureEnd()
{
    endDrag();
    if (auto* edit = System::Singleton<Edit::EditService>::getInstance()) {
        edit->clickClearSelection(static_cast<Window::WindowMouse*>(this));
    }
    // The handle under the mouse may have changed during the drag. Feeding the last known position
    // to onMouseMove brings the hover up to date; clippedRect is subtracted because that handler
    // expects points of the visible part.
    if (mouseCursor != nullptr) {
        onMouseMove(mouseCursor->getLastMoveX() - clippedRect.x, mouseCursor->getLastMoveY() - clippedRect.y);
    }
}

void PreviewVideoControl::beginCapture(std::int32_t cursor)
{
    if (mouseCursor == nullptr) {
        return;
    }
    // A cursor of 0 keeps the arrow, the two named values pick a system shape, and anything else
    // is taken as a cursor resource.
    Window::CursorShape shape = Window::CursorShape::Arrow;
    if (cursor == cursorDrag) {
        shape = Window::CursorShape::MoveAll;
    } else if (cursor == cursorMove) {
        shape = Window::CursorShape::SizeAll;
    } else if (cursor != 0) {
        shape = Platform::Ui::cursorOfResource(cursor);
    }
    mouseCursor->beginCapture(pressX_, pressY_, shape);
}

void PreviewVideoControl::hideDragToolTip()
{
    if (Window::ToolTips::isShown()) {
        Window::ToolTips::hide();
    }
}

void* PreviewVideoControl::clickTarget()
{
    // Cast to WindowMouse before it becomes void*: with several base classes a direct conversion
    // could give a different address, which would not equal the pointer passed to
    // clickClearSelection.
    return static_cast<Window::WindowMouse*>(this);
}

std::wstring PreviewVideoControl::toolTipText(const Anchor::AnchorItem& item)
{
    const auto object = item.object.lock();
    const auto effect = item.effect.lock();
    // The handle does not keep its object or effect alive, so both may be gone by now. An empty
    // text makes onMouseHover show nothing.
    if ((item.flags & Anchor::AnchorItem::interactiveFlag) == 0 || !object || !effect || object->layer == -1) {
        return {};
    }
    if (item.point == Anchor::AnchorItem::clippingButton) {
        return L"クリッピングオブジェクトの視覚化";
    }
    if (item.point == Anchor::AnchorItem::cameraButton) {
        return L"カメラ制御の視点モードを切り替え\n緑色:カメラ視点\n白色:カメラ視点(編集不可)\n灰色:編集用視点(自由移動)";
    }
    const std::wstring name = previewVideoEffectName(*object, *effect);
    const std::wstring drag = previewVideoWord(L"ドラッグ");
    if (item.kind == 6) {
        const std::wstring verb =
            previewVideoWord((item.flags & Anchor::AnchorItem::sizeFlag) != 0 ? L"サイズの変更" : L"拡大率の変更");
        // The Alt line is added just for handles that can also turn the object about its depth
        // axis.
        if ((item.flags & Anchor::AnchorItem::depthTurnFlag) != 0) {
            return drag + L" : " + verb + L"\nAlt+" + drag + L" : " + previewVideoWord(L"Z軸回転の変更");
        }
        return drag + L" : " + verb;
    }
    if (item.kind == 5) {
        return drag + L" : " + previewVideoWord(L"縦横軸回転") + L"\nAlt+" + drag + L" : " +
               previewVideoWord(L"奥行き軸回転") + L"\nAlt+" + previewVideoWord(L"ダブルクリック") + L" : " +
               previewVideoWord(L"正面に向ける");
    }
    // The remaining handles show the layer and the effect. Without an edit service the layer name
    // is empty and the text starts at the separator.
    const auto* edit = System::Singleton<Edit::EditService>::getInstance();
    const std::wstring layer = edit != nullptr ? edit->getLayerName(object->layer) : std::wstring();
    return layer + L" : " + name;
}

void PreviewVideoControl::onMouseHover()
{
    if (AnchorControl::hovered.item == nullptr) {
        return;
    }
    const std::wstring text = toolTipText(*AnchorControl::hovered.item);
    if (!text.empty()) {
        Window::ToolTips::showAtCursor(text, -1);
    }
}

void PreviewVideoControl::procPaint()
{
    // Asked first: showing or hiding the scroll bars resizes this control.
    const PreviewControl::FrameRect rect = previewControl.getFrameRect();
    if (!preparePaint()) {
        return;
    }
    const PaintScope paint(*this);
    // Filled before the bitmap is tested, so a missing or empty frame still leaves a clean
    // background.
    fillArea(brushes->outsideDisplay.createResource());
    const Platform::Draw::Bitmap* bitmap = previewControl.getBitmap();
    if (bitmap == nullptr || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0) {
        return;
    }
    // At 100 % and above every pixel shows as a block; below, and when fitting, the shrink
    // averages the pixels it drops.
    const Platform::Draw::Interpolation interpolation = previewControl.getZoom() > 99
                                                            ? Platform::Draw::Interpolation::NearestNeighbor
                                                            : Platform::Draw::Interpolation::MultiSampleLinear;
    // The four edges are rounded one by one: a left of 10.4 and a right of 110.6 are drawn from 10
    // to 111.
    drawBitmap(bitmap, static_cast<std::int32_t>(std::lround(rect.left)),
               static_cast<std::int32_t>(std::lround(rect.top)), static_cast<std::int32_t>(std::lround(rect.right)),
               static_cast<std::int32_t>(std::lround(rect.bottom)), 1.0f, interpolation);
    ++framePaintCount;
    const Anchor::FrameRect shown{rect.left, rect.top, rect.right, rect.bottom};
    // frameRect has to be updated before layoutAnchors, which reads it; an unchanged rectangle
    // skips the layout.
    if (!(shown == frameRect)) {
        frameRect = shown;
        layoutAnchors();
    }
    // Painted after the bitmap so that the handles lie on top of the picture.
    AnchorPainter painter(*this);
    painter.draw(anchors, AnchorControl::hovered.item, AnchorPaintState::current());
}

}  // namespace Component

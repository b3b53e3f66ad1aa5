/*
 * Builds a panel of drawn widgets and turns what they report into lines of a log. The constructor
 * places the widgets in two control lists and gives those that report something a callback ending
 * in note(). The gauge, track and scroll bar callbacks also write the new value back and repaint.
 * procMove lays out both lists, procPaint draws them, and clickPoints reads the resulting
 * rectangles, so it belongs after the layout. The destructor takes the widgets down while their
 * lists still exist.
 */
#include "SheetPanel.h"

#include <iostream>

#include "media/RenderTargetWindow.h"
#include "platform/ui/ListPopup.h"
#include "platform/ui/Window.h"
#include "project/FrameZoom.h"
#include "window/ListBox.h"
#include "window/MouseCursor.h"
#include "window/WindowService.h"
#include "window/widget/ButtonInputControl.h"
#include "window/widget/CheckButtonControl.h"
#include "window/widget/EditControl.h"
#include "window/widget/LayoutControl.h"
#include "window/widget/ListItemControl.h"
#include "window/widget/RectControl.h"
#include "window/widget/ScrollBarControl.h"
#include "window/widget/SliderInputControl.h"
#include "window/widget/TextButtonControl.h"
#include "window/widget/TextButtonWheelControl.h"
#include "window/widget/TextClearButtonControl.h"
#include "window/widget/TextControl.h"
#include "window/widget/TextIconButtonControl.h"
#include "window/widget/TrackBarControl.h"
#include "window/widget/ZoomGaugeControl.h"

namespace WidgetSheet {

namespace {

// A row of the item list: pressed, it may be dragged to another place.
class SheetItem final : public Control::TextButtonControl, public Control::ListItemBase {
public:
    // The caption is made once from the starting order, while setOrder changes only order_. A row
    // dragged from place 0 to place 2 therefore still reads 項目 0, which shows where it came from.
    SheetItem(Control::ListItemControl& owner, std::int32_t order)
        : TextButtonControl(&owner.itemList, 0, 0, 0, 20, 0), ListItemBase(&owner, this), order_(order)
    {
        text = L"項目 " + std::to_wstring(order);
    }
    std::int32_t getOrder() override { return order_; }
    void setOrder(std::int32_t order) override { order_ = order; }
    bool isMovable() override { return true; }
    // Starts a drag in place of the button's own press handling, which is not called. held stays
    // set until onCaptureEnd.
    void onLButtonDown(std::int32_t x, std::int32_t y) override
    {
        held = true;
        if (mouseCursor != nullptr) {
            mouseCursor->beginCapture(x, y, Window::CursorShape::Hand);
        }
    }
    // The pointer position is ignored: dragTo gets only the cursor's vertical movement, so moving
    // sideways has no part in the reordering.
    void onMouseDrag(std::int32_t, std::int32_t) override
    {
        if (mouseCursor != nullptr) {
            dragTo(mouseCursor->getLastMoveY());
        }
    }
    void onCaptureEnd() override
    {
        // Cleared before the base class runs, so that its handling already sees the row as
        // released.
        held = false;
        TextButtonControl::onCaptureEnd();
    }

private:
    std::int32_t order_;
};

// The whole layout, docked in the centre, never floating.
const Window::PlacementRecord kWholeArea{0.0f, 0.0f, 1.0f, 1.0f, Window::AreaCentre, true};

}  // namespace

// Both lists get the addresses of their areas, so a rectangle changed later in procMove needs only
// updateRect to take effect. An existing log is emptied on opening and holds the lines of one run.
SheetPanel::SheetPanel(const std::string& logPath)
    : WindowClientRenderTarget(L"ウィジェット見本", "Window.widget.sheet", kWholeArea, 0),
      log_(logPath, std::ios::trunc),
      list_(getHostTarget(), &rectangle, &rectangle, 200),
      itemsList_(getHostTarget(), &itemsArea_, &itemsArea_, 200)
{
    check_ = std::make_unique<Control::CheckButtonControl>(&list_, 20, 20, 24, 24);
    check_->setCheckCallback([this](Control::CheckButtonControl& button) { note("check", button.checkState); });

    scrollBox_ = std::make_unique<Control::LayoutControl>(&list_, 80, 20, 16, 200);
    scroll_ = std::make_unique<Control::ScrollBarControl>(scrollBox_.get(), 0, 0, 16, 0);
    scroll_->minimum = 0;
    scroll_->maximum = 99;
    scroll_->setPosition(0, 9);
    scroll_->changeCallback = [this](Control::ScrollBarControl& bar, std::int32_t first) {
        note("scroll", first);
        // Moves the visible span without changing its length: from 0..9, a first of 10 gives 10 +
        // (9 - 0) = 19, so 10..19. Both ends are read before setPosition replaces them.
        bar.setPosition(first, first + (bar.last - bar.first));
        bar.procPaint();
    };

    gauge_ = std::make_unique<Control::ZoomGaugeControl>(&list_, 120, 20, 130, 20);
    gauge_->zoom = 10000;
    // The lit bars are a count of their own beside the zoom, so the two are set together here and
    // in onZoom; changing the zoom alone would leave the old number of bars lit.
    gauge_->litCount = static_cast<std::int32_t>(Edit::FrameZoom(gauge_->zoom).getZoomIndex());
    gauge_->onZoom = [this](Control::ZoomGaugeControl& gauge, const Edit::FrameZoom& zoom) {
        note("zoom", zoom.getValue());
        gauge.zoom = zoom.getValue();
        gauge.litCount = static_cast<std::int32_t>(zoom.getZoomIndex());
        gauge.procPaint();
    };

    track_ = std::make_unique<Control::TrackBarControl>(&list_, 120, 60, 200, 24);
    track_->setRange(99);
    track_->setValue(30);
    track_->setMarkedRange(10, 50);
    track_->setSelectRange(20, 40);
    // The label is text kept apart from the value, so the callback below has to renew both.
    track_->label = L"30";
    track_->onChange = [this](Control::TrackBarControl& bar, std::int32_t value) {
        note("track", value);
        bar.setValue(value);
        bar.label = std::to_wstring(value);
        bar.procPaint();
    };

    text_ = std::make_unique<Control::TextControl>(&list_, 120, 100, 200, 24, L"テキスト", 0);
    text_->borderBrush = &getHostTarget()->brushes.border;

    textButton_ = std::make_unique<Control::TextButtonControl>(&list_, 120, 130, 100, 24, 0);
    textButton_->text = L"ボタン";
    textButton_->clickCallback = [this](Control::ButtonControl&) { note("button", 1); };

    wheelButton_ = std::make_unique<Control::TextButtonWheelControl>(&list_, 230, 130, 100, 24, 1);
    wheelButton_->text = L"ホイール";
    wheelButton_->clickCallback = [this](Control::ButtonControl&) { note("dropdown", 1); };
    wheelButton_->wheelAction = [this](Control::TextButtonWheelControl&, std::int32_t delta) { note("wheel", delta); };

    iconButton_ = std::make_unique<Control::TextIconButtonControl>(&list_, 120, 160, 150, 24);
    iconButton_->text = L"アイコン";
    iconButton_->iconBitmap = getHostTarget()->images.bitmaps[7].createResource();
    iconButton_->clickCallback = [this](Control::ButtonControl&) { note("iconbutton", 1); };
    // The icon inside the button has its own callback, so the log tells a click on it ("icon")
    // from one on the button ("iconbutton").
    iconButton_->iconControl.clickCallback = [this](Control::TextIconButtonControl::IconControl&) {
        note("icon", 1);
    };

    clearField_ = std::make_unique<Control::TextClearButtonControl>(&list_, 120, 190, 200, 24);
    clearField_->text = L"検索";
    // No control is passed to this action, so it reaches the field through the member. The field's
    // text is emptied here, and the repaint makes that visible.
    clearField_->clearAction = [this] {
        note("clear", 1);
        clearField_->text.clear();
        clearField_->procPaint();
    };

    rect_ = std::make_unique<Control::RectControl>(&list_, 340, 20, 60, 60, &getHostTarget()->brushes.buttonBodySelect);
    rect_->paintCallback = [](Control::RectControl& area) {
        area.fillRectangle(10.0f, 10.0f, 50.0f, 50.0f, area.brushes->text.createResource());
    };
    slider_ = std::make_unique<Control::SliderInputControl>(&list_, 340, 140, 24);
    slider_->layoutWidth = 200;
    slider_->expressionInput = true;
    // The number rows' filter: operators may be typed.
    static const wchar_t kExpressionFilter[] = L"[0-9+-.*/%^()]";
    // The array is static, so the filter text outlives the control whether the edit copies it or
    // keeps the pointer.
    slider_->edit->filter = kExpressionFilter;
    slider_->setRange(0.0, -1000.0, 1000.0, 1.0);
    slider_->changeCallback = [this](Control::SliderInputControl& s) { note("slider", s.value); };

    // A drop-down of four choices; each one chosen is noted, and its points are printed
    // once the list shows.
    choice_ = std::make_unique<Control::TextButtonControl>(&list_, 340, 100, 120, 24, 1);
    choice_->text = L"選択";
    choice_->clickCallback = [this](Control::ButtonControl& button) {
        // ListBox is used through static calls, so it is prepared afresh before each filling.
        // Every item captures its own copy of i, so the third row logs "choice 2".
        Window::ListBox::initialize();
        for (int i = 0; i < 4; ++i) {
            Window::ListBox::addItem(L"項目 " + std::to_wstring(i), [this, i] { note("choice", i); }, i == 0);
        }
        Window::ListBox::show(window, button.fullRect.x, button.fullRect.y, button.fullRect.width,
                              button.fullRect.height, this);
        const Platform::Ui::ListPopup* popup = Window::ListBox::getWindow();
        if (popup != nullptr && popup->isVisible()) {
            const Platform::Ui::ScreenRect r = popup->rect();
            const int row = popup->itemHeight();
            for (int i = 0; i < 4; ++i) {
                // The middle of row i, with 2 pixels counted above the first row. With rows 20
                // high, row 2 lies at 2 + 2 * 20 + 10 = 52 below the popup's top.
                std::cout << "choice-" << i << ' ' << r.x + 20 << ' ' << r.y + 2 + i * row + row / 2 << '\n';
            }
            std::cout.flush();
        }
    };

    edit_ = std::make_unique<Control::EditControl>(&list_, 120, 230, 200, 60);
    edit_->contextMenuEnabled = true;
    // note takes a number, so the length of the text is logged instead of the text.
    edit_->changeCallback = [this](Control::EditControl& edit) { note("edit", edit.length); };

    // A colour as six hexadecimal digits, or none; the value is noted as its number, none as -1.
    static const wchar_t kColorPattern[] = L"^([0-9a-fA-F]{6}|)$";
    static const wchar_t kColorFilter[] = L"[0-9a-fA-F]";
    inputBox_ = std::make_unique<Control::LayoutControl>(&list_, 340, 180, 120, 24);
    input_ = std::make_unique<Control::ButtonInputControl>(inputBox_.get(), 0, 0);
    input_->pattern = kColorPattern;
    input_->edit->filter = kColorFilter;
    input_->placeholderText = L"未指定";
    // Set before the change callback is attached, so the starting colour cannot reach the log
    // through it.
    input_->setText(L"ffffff", true, false);
    input_->changeCallback = [this](Control::ButtonInputControl& c) {
        // The empty text must be caught first, because std::stol throws when it finds no digits.
        // Six digits reach at most ffffff, 16777215, which fits the 32-bit value.
        note("input", c.valueText.empty() ? -1 : static_cast<std::int32_t>(std::stol(c.valueText, nullptr, 16)));
    };

    // The tip shows one cursor height below the pointer resting on the first button, over the
    // second, wide one.
    tipButton_ = std::make_unique<Control::TextButtonControl>(&list_, 20, 320, 100, 24, 0);
    tipButton_->text = L"ヒント付き";
    tipButton_->toolTipText = L"下のボタンの上のヒント";
    tipButton_->clickCallback = [this](Control::ButtonControl&) { note("tipped", 1); };
    // Its top at 350 is 6 pixels below the first button's bottom, 320 + 24 = 344, so a tip hanging
    // under the pointer falls across it.
    underTipButton_ = std::make_unique<Control::TextButtonControl>(&list_, 20, 350, 500, 60, 0);
    underTipButton_->text = L"ヒントの下";
    underTipButton_->clickCallback = [this](Control::ButtonControl&) { note("under-tip", 1); };

    items_ = std::make_unique<Control::ListItemControl>(&itemsList_, 0);
    for (std::int32_t i = 0; i < 3; ++i) {
        items_->items.push_back(std::make_unique<SheetItem>(*items_, i));
    }
    // Called once, after all three rows are in the control.
    items_->refresh();
    list_.updateRect();
}

SheetPanel::~SheetPanel()
{
    // The drop-down's items and its owner argument refer to this panel, so it is closed before the
    // widgets and the log go.
    Window::ListBox::hide();
    // Children before their parents, all before the list.
    items_.reset();
    underTipButton_.reset();
    tipButton_.reset();
    input_.reset();
    inputBox_.reset();
    edit_.reset();
    choice_.reset();
    slider_.reset();
    rect_.reset();
    clearField_.reset();
    iconButton_.reset();
    wheelButton_.reset();
    textButton_.reset();
    text_.reset();
    track_.reset();
    gauge_.reset();
    scroll_.reset();
    scrollBox_.reset();
    check_.reset();
}

void SheetPanel::note(const std::string& name, std::int32_t value)
{
    log_ << name << ' ' << value << '\n';
    // Flushed line by line, so a driver reading the log during the run finds each event as soon as
    // it is noted.
    log_.flush();
}

void SheetPanel::procMove()
{
    list_.updateRect();
    // The area is set before itemsList_ is updated, since that list reads it through the pointer
    // given in the constructor. It moves with the panel: a panel at (0, 30) puts it at (560, 130).
    itemsArea_ = {rectangle.x + 560, rectangle.y + 100, 150, 50};
    itemsList_.updateRect();
}

void SheetPanel::procPaint()
{
    // The order of painting is the order of stacking: background, the main list's controls, then
    // the item list over them.
    paintBackground();
    // By index: a control may be added while another paints.
    for (std::size_t i = 0; i < list_.controls.size(); ++i) {
        list_.controls[i]->procPaint();
    }
    // The item control is made last and destroyed first, so a paint during either phase may find
    // it null.
    if (items_) {
        items_->procPaint();
    }
}

void SheetPanel::recreateClient(bool visible)
{
    // Nothing is rebuilt: the widgets live from constructor to destructor, and only the visibility
    // is applied.
    setVisible(visible);
}

std::vector<std::string> SheetPanel::clickPoints()
{
    // Adds an offset inside a widget to its rectangle, then converts the sum to screen coordinates
    // in place. Without a window the sum is returned unconverted.
    const auto point = [this](const char* name, const Window::WindowRect& r, std::int32_t x, std::int32_t y) {
        std::int32_t sx = r.x + x;
        std::int32_t sy = r.y + y;
        if (window != nullptr) {
            window->clientToScreen(sx, sy);
        }
        return std::string(name) + ' ' + std::to_string(sx) + ' ' + std::to_string(sy);
    };
    // The offsets are counted from each widget's top left corner. "gauge-at-2" falls 2/5 into the
    // first 5-pixel bar, between levels 30 and 40, so a click there asks for 0.6 * 30 + 0.4 * 40 =
    // 34.
    return {
        point("check", check_->fullRect, 12, 12),
        // The track 130 pixels down the bar, below the thumb of 0..9.
        point("scroll-below-thumb", scroll_->fullRect, 8, 150),
        point("gauge-at-2", gauge_->fullRect, 2, 10),
        point("choice", choice_->fullRect, 60, 12),
        point("slider", slider_->fullRect, 100, 12),
        point("input", input_->fullRect, 60, 12),
        point("edit", edit_->fullRect, 20, 20),
        point("tip-button", tipButton_->fullRect, 20, 12),
    };
}

}  // namespace WidgetSheet

#include "SheetPanel.h"

#include "media/RenderTargetWindow.h"
#include "platform/ui/Window.h"
#include "project/FrameZoom.h"
#include "window/WindowService.h"
#include "window/widget/CheckButtonControl.h"
#include "window/widget/LayoutControl.h"
#include "window/widget/RectControl.h"
#include "window/widget/ScrollBarControl.h"
#include "window/widget/TextButtonControl.h"
#include "window/widget/TextButtonWheelControl.h"
#include "window/widget/TextClearButtonControl.h"
#include "window/widget/TextControl.h"
#include "window/widget/TextIconButtonControl.h"
#include "window/widget/TrackBarControl.h"
#include "window/widget/ZoomGaugeControl.h"

namespace WidgetSheet {

namespace {

// The whole layout, docked in the centre, never floating.
const Window::PlacementRecord kWholeArea{0.0f, 0.0f, 1.0f, 1.0f, Window::AreaCentre, true};

}  // namespace

SheetPanel::SheetPanel(const std::string& logPath)
    : WindowClientRenderTarget(L"ウィジェット見本", "Window.widget.sheet", kWholeArea, 0),
      log_(logPath, std::ios::trunc),
      list_(getHostTarget(), &rectangle, &rectangle, 200)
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
        bar.setPosition(first, first + (bar.last - bar.first));
        bar.procPaint();
    };

    gauge_ = std::make_unique<Control::ZoomGaugeControl>(&list_, 120, 20, 130, 20);
    gauge_->zoom = 10000;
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
    iconButton_->iconControl.clickCallback = [this](Control::TextIconButtonControl::IconControl&) {
        note("icon", 1);
    };

    clearField_ = std::make_unique<Control::TextClearButtonControl>(&list_, 120, 190, 200, 24);
    clearField_->text = L"検索";
    clearField_->clearAction = [this] {
        note("clear", 1);
        clearField_->text.clear();
        clearField_->procPaint();
    };

    rect_ = std::make_unique<Control::RectControl>(&list_, 340, 20, 60, 60, &getHostTarget()->brushes.buttonBodySelect);
    rect_->paintCallback = [](Control::RectControl& area) {
        area.fillRectangle(10.0f, 10.0f, 50.0f, 50.0f, area.brushes->text.createResource());
    };
    list_.updateRect();
}

SheetPanel::~SheetPanel()
{
    // Children before their parents, all before the list.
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
    log_.flush();
}

void SheetPanel::procMove()
{
    list_.updateRect();
}

void SheetPanel::procPaint()
{
    paintBackground();
    // By index: a control may be added while another paints.
    for (std::size_t i = 0; i < list_.controls.size(); ++i) {
        list_.controls[i]->procPaint();
    }
}

void SheetPanel::recreateClient(bool visible)
{
    setVisible(visible);
}

std::vector<std::string> SheetPanel::clickPoints()
{
    const auto point = [this](const char* name, const Window::WindowRect& r, std::int32_t x, std::int32_t y) {
        std::int32_t sx = r.x + x;
        std::int32_t sy = r.y + y;
        if (window != nullptr) {
            window->clientToScreen(sx, sy);
        }
        return std::string(name) + ' ' + std::to_string(sx) + ' ' + std::to_string(sy);
    };
    return {
        point("check", check_->fullRect, 12, 12),
        // The track 130 pixels down the bar, below the thumb of 0..9.
        point("scroll-below-thumb", scroll_->fullRect, 8, 150),
        point("gauge-at-2", gauge_->fullRect, 2, 10),
    };
}

}  // namespace WidgetSheet

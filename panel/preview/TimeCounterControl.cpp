/*
 * Shows a time as centred text, fetched from a callback at each paint. The width is fixed once,
 * from a sample string measured in the constructor; procPaint then lays out the current time in
 * the same font and centres it by its own measured size. Measuring and painting share one font
 * index, so changing the font in only one of them would break the fit.
 */
#include "panel/preview/TimeCounterControl.h"

#include <cmath>
#include <string>

#include "core/Singleton.h"
#include "core/Text.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/FontList.h"
#include "media/resource/TextLayout.h"
#include "window/MouseCursor.h"

namespace Component {

namespace {

constexpr std::size_t kPreviewTimeFont = 4;

Resource::TextLayout::Size measure(Resource::TextFormat& format, const std::wstring& text)
{
    Resource::TextLayout layout([&format, &text](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
        *made = Resource::TextLayout::create(format, text.c_str(), 0);
    });
    return layout.getSize();
}

}  // namespace

// measureWidth is static because it runs here before the base class is constructed.
TimeCounterControl::TimeCounterControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                                       std::int32_t height)
    : WindowControlRenderTarget(parent, x, y, measureWidth(), height)
{
    if (mouseCursor != nullptr) {
        mouseCursor->removeMouse(this);
    }
}

std::int32_t TimeCounterControl::measureWidth()
{
    auto* resources = System::Singleton<Resource::ResourceService>::getInstance();
    if (resources == nullptr) {
        return 0;
    }
    const float width = measure(resources->fonts[kPreviewTimeFont], L"00:00:00.00").width;
    // A measured 70.3 becomes 71 and then 73, so rounding up cannot cut off the last digit.
    return static_cast<std::int32_t>(std::ceil(width)) + 2;
}

void TimeCounterControl::procPaint()
{
    if (!preparePaint()) {
        return;
    }
    // The scope also closes on the early return below, so without fonts the background is still
    // filled.
    const PaintScope paint(*this);
    fillArea(brushes->background.createResource());
    if (Font == nullptr) {
        return;
    }
    // Calling an empty std::function would throw, hence the test before the call.
    const std::wstring text = System::formatTimeCentiseconds(timeSource ? timeSource() : 0.0);
    Resource::TextFormat& format = (*Font)[kPreviewTimeFont];
    Resource::TextLayout layout([&format, &text](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
        *made = Resource::TextLayout::create(format, text.c_str(), 0);
    });
    const Resource::TextLayout::Size size = layout.getSize();
    // A text 71 wide in a control of 73 starts at 1; a wider text gets a negative start and
    // overhangs both sides.
    const std::int32_t x = (fullRect.width - static_cast<std::int32_t>(std::ceil(size.width))) / 2;
    const std::int32_t y = (fullRect.height - static_cast<std::int32_t>(std::ceil(size.height))) / 2;
    drawTextLayout(*layout.createResource(), static_cast<float>(x), static_cast<float>(y),
                   brushes->text.createResource());
}

}  // namespace Component

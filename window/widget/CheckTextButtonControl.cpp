/*
 * Draws a text label as the face of a two-state button, called from the base's procPaint through
 * drawContent. The label is laid out anew for a paint or a query, and both use offsetOf, so
 * getTextOffset reports the place where the text is drawn.
 */
#include "window/widget/CheckTextButtonControl.h"

#include <algorithm>
#include <cmath>

#include "media/resource/TextLayout.h"

namespace Control {

namespace {

// The label on one line, however narrow the button.
Resource::TextLayout makeLayout(Resource::FontList& fonts, const std::wstring& text)
{
    Resource::TextFormat& format = fonts[0];
    return Resource::TextLayout([&format, &text](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
        *made = Resource::TextLayout::create(format, text.c_str(), 0);
    });
}

// In a box of 80 by 24, a label of 50.3 by 15.2 counts as 51 by 16 and starts at (14, 4). A label
// 100 wide would start at -10 and is held at 2.
CheckTextButtonControl::Offset offsetOf(Resource::TextLayout& layout, const Window::WindowRect& full)
{
    const Resource::TextLayout::Size size = layout.getSize();
    const auto width = static_cast<std::int32_t>(std::ceil(size.width));
    const auto height = static_cast<std::int32_t>(std::ceil(size.height));
    return {std::max((full.width - width) / 2, 2), std::max((full.height - height) / 2, 2)};
}

}  // namespace

CheckTextButtonControl::Offset CheckTextButtonControl::getTextOffset()
{
    // Font must be set before this is called; drawContent tests for null, this method does not.
    Resource::TextLayout layout = makeLayout(*Font, text);
    return offsetOf(layout, fullRect);
}

void CheckTextButtonControl::drawContent()
{
    if (Font == nullptr) {
        return;
    }
    Resource::TextLayout layout = makeLayout(*Font, text);
    const Offset offset = offsetOf(layout, fullRect);
    // The greyed brush stands for the off state here and does not depend on enabled.
    Brush& brush = checkState ? brushes->text : brushes->textDisable;
    drawTextLayout(*layout.createResource(), static_cast<float>(offset.x), static_cast<float>(offset.y),
                   brush.createResource());
}

}  // namespace Control

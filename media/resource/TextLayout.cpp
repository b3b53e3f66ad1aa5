/*
 * Builds text layouts from a format and a string, and measures and trims the layout it holds.
 */
#include "media/resource/TextLayout.h"

#include "media/resource/TextFormat.h"

#include <cwchar>

namespace Resource {

std::shared_ptr<Platform::Text::QtTextLayout> TextLayout::create(TextFormat& format, const wchar_t* text,
                                                               std::uint32_t length)
{
    // With length 0 the text must be null-terminated; otherwise exactly length characters are
    // copied and no terminator is needed.
    const std::size_t count = length != 0 ? length : std::wcslen(text);
    // The huge box keeps ordinary text from reaching its edge until setTrimming narrows the width.
    return std::make_shared<Platform::Text::QtTextLayout>(*format.get(), std::wstring(text, count), 65536.0f,
                                                        65536.0f);
}

void TextLayout::setTrimming(std::int32_t maxWidth, Platform::Text::TrimmingSign* sign)
{
    Platform::Text::QtTextLayout* layout = createResource();
    layout->setTrimming(sign);
    layout->setMaxWidth(maxWidth < 0 ? 0.0f : static_cast<float>(maxWidth));
}

Platform::Text::TextMetrics TextLayout::getMetrics()
{
    return createResource()->getMetrics();
}

TextLayout::Size TextLayout::getSize()
{
    const Platform::Text::TextMetrics metrics = createResource()->getMetrics();
    return Size{metrics.width, metrics.height};
}

}  // namespace Resource

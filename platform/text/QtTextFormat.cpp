/*
 * Makes the toolkit fonts behind interface text formats and the device they are measured on, so a
 * text format owns a ready QFont from its construction on.
 */
#include "platform/text/QtTextFormat.h"

#include "platform/text/QtText.h"

namespace Platform::Text {

const QImage& layoutDevice()
{
    static const QImage device = [] {
        // 3780 dots per metre times 0.0254 gives 96.01, which the toolkit takes as 96 dpi.
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return device;
}

// A size of 16 gives 12 points; zero or less gives 0.75 points, one pixel, since the toolkit
// refuses point sizes that are not positive.
QFont makeFont(const std::wstring& familyName, float size)
{
    QFont font(toolkitFamily(familyName));
    // 96 dpi: a point is 4/3 pixel.
    font.setPointSizeF(size > 0.0f ? size * 0.75 : 0.75);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    font.setStretch(QFont::Unstretched);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QtTextFormat::QtTextFormat(std::wstring familyName, float size)
    : familyName_(std::move(familyName)), size_(size), impl_(std::make_unique<Impl>())
{
    impl_->font = makeFont(familyName_, size_);
}

QtTextFormat::~QtTextFormat() = default;

TrimmingSign::TrimmingSign(const QtTextFormat& format) : format_(&format) {}

}  // namespace Platform::Text

/*
 * Translates the drawing layer's formats, colours, brushes and stroke styles into Qt's. toQPen
 * builds on toQBrush, which builds on toQColor, so colour limits are applied in one place. Each
 * result is a fresh Qt value, so later changes to a brush do not reach it.
 */
#include "platform/draw/QtAccess.h"

#include "platform/gpu/Types.h"

#include <QLinearGradient>

#include <algorithm>

namespace Platform::Draw {

// On false, image is left as it was; ImageTarget::create relies on the result to refuse a format.
bool imageFormatOf(std::uint32_t format, QImage::Format& image)
{
    switch (format) {
    case Gpu::kFormatRgba16Float:
        image = QImage::Format_RGBA16FPx4_Premultiplied;
        return true;
    case Gpu::kFormatRgba16Unorm:
        image = QImage::Format_RGBA64_Premultiplied;
        return true;
    case Gpu::kFormatRgba8Unorm:
        image = QImage::Format_RGBA8888_Premultiplied;
        return true;
    case Gpu::kFormatBgra8Unorm:
        // Qt names this one by its 32-bit word, 0xAARRGGBB, which little-endian memory holds as B,
        // G, R, A; RGBA8888 above is named by byte order.
        image = QImage::Format_ARGB32_Premultiplied;
        return true;
    case Gpu::kFormatA8Unorm:
        // Stored as (0, 0, 0, A): only the alpha is read and written.
        image = QImage::Format_Alpha8;
        return true;
    default:
        return false;
    }
}

// 96 dots per inch over 0.0254 m is 3779.5, rounded to 3780.
void setStandardDpi(QImage& image)
{
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
}

QColor toQColor(const Color& color)
{
    auto clamp = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return QColor::fromRgbF(clamp(color.r), clamp(color.g), clamp(color.b), clamp(color.a));
}

QBrush toQBrush(const Brush& brush)
{
    if (const auto* solid = dynamic_cast<const SolidColorBrush*>(&brush)) {
        return QBrush(toQColor(solid->getColor()));
    }
    // The cast is unchecked: a brush that is not solid must be a linear gradient. A new Brush
    // subclass needs its own branch before this line.
    const auto& linear = static_cast<const LinearGradientBrush&>(brush);
    QLinearGradient gradient(linear.getStartPoint().x, linear.getStartPoint().y, linear.getEndPoint().x,
                             linear.getEndPoint().y);
    gradient.setColorAt(0.0, toQColor(linear.getColor0()));
    gradient.setColorAt(1.0, toQColor(linear.getColor1()));
    gradient.setSpread(QGradient::PadSpread);
    return QBrush(gradient);
}

namespace {

Qt::PenCapStyle toQtCap(CapStyle cap)
{
    switch (cap) {
    case CapStyle::Square:
        return Qt::SquareCap;
    case CapStyle::Round:
        return Qt::RoundCap;
    case CapStyle::Flat:
        break;
    }
    return Qt::FlatCap;
}

}  // namespace

// A zero width would mean a one-pixel cosmetic pen to Qt; Surface's stroke methods return before
// calling with a width of 0 or less.
QPen toQPen(const Brush& brush, float width, const StrokeStyle* style)
{
    QPen pen(toQBrush(brush), width);
    StrokeStyleProperties properties;
    if (style) {
        properties = style->getProperties();
    }
    // Qt has one cap for both ends and the dashes; the styles in use agree on all three.
    pen.setCapStyle(toQtCap(properties.startCap));
    switch (properties.lineJoin) {
    case LineJoin::Miter:
        pen.setJoinStyle(Qt::MiterJoin);
        break;
    case LineJoin::Bevel:
        pen.setJoinStyle(Qt::BevelJoin);
        break;
    case LineJoin::Round:
        pen.setJoinStyle(Qt::RoundJoin);
        break;
    }
    // Qt measures the miter in whole stroke widths, the limit here in half widths.
    pen.setMiterLimit(properties.miterLimit * 0.5);
    // With no dashes the pen keeps its default solid line. Lengths and offset are in stroke widths
    // on both sides, so neither is converted.
    if (style && !style->getDashes().empty()) {
        QList<qreal> pattern;
        for (float dash : style->getDashes()) {
            pattern.append(dash);
        }
        // Qt wants dash and gap pairs, so an odd list is doubled: {1, 2, 3} becomes {1, 2, 3, 1,
        // 2, 3}, with dashes and gaps swapping roles in the second half.
        if (pattern.size() % 2 != 0) {
            pattern.append(pattern);
        }
        pen.setDashPattern(pattern);
        pen.setDashOffset(properties.dashOffset);
    }
    return pen;
}

}  // namespace Platform::Draw

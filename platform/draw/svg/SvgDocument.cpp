/*
 * Loads an SVG file into a DOM tree, hands out element handles for reading and editing it, and
 * draws it on an open surface. Loading leaves out elements nested too deep before the parser runs,
 * because later steps walk the tree recursively. Handles refer to the document's own nodes, so an
 * edit shows in the next draw. Drawing works on a clone, where percentages and see-through fills
 * are rewritten into forms the renderer understands, and passes the renderer bounds that already
 * include the aspect ratio fit.
 */
#include "platform/draw/svg/SvgDocument.h"

#include "platform/draw/SurfaceImpl.h"

#include <QColor>
#include <QDomDocument>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/os/PosixFile.h"

namespace Platform::Draw {

struct SvgElement::Impl {
    // Copies of a QDomElement refer to the same node; a null one marks the end of a child or
    // sibling walk.
    QDomElement element;
};

struct SvgDocument::Impl {
    QDomDocument document;
    bool cut = false;
};

namespace {

// The "fill" declaration of a style attribute: its value and where it stands.
struct StyleFill {
    bool found = false;
    QString value;
    // The span covers the whole declaration without its semicolon, so that a replacement must
    // write the property name again.
    qsizetype start = 0;
    qsizetype length = 0;
};

// Compares whole, trimmed property names, so "fill" does not match "fill-opacity". In
// "x:1;fill:red" the fill starts at 4 with length 8 and value "red".
StyleFill findStyleFill(const QString& style, QLatin1String property = QLatin1String("fill"))
{
    StyleFill fill;
    qsizetype position = 0;
    // Position may equal the size, after a trailing semicolon or for an empty style: that round
    // sees an empty declaration and then ends the loop.
    while (position <= style.size()) {
        qsizetype end = style.indexOf(u';', position);
        if (end < 0) {
            end = style.size();
        }
        const QString declaration = style.mid(position, end - position);
        const qsizetype colon = declaration.indexOf(u':');
        if (colon >= 0 && declaration.left(colon).trimmed() == property) {
            // The last declaration wins, as in CSS.
            fill = {true, declaration.mid(colon + 1).trimmed(), position, end - position};
        }
        position = end + 1;
    }
    return fill;
}

// Returns -1 for text that is no number, which no clamped result can equal. "50%" gives 127.5 and
// "300" is cut to a scale of 255.
double channel(const QString& text, double scale)
{
    const QString t = text.trimmed();
    bool ok = false;
    double value = 0.0;
    if (t.endsWith(u'%')) {
        value = t.chopped(1).toDouble(&ok) * 255.0 / 100.0;
    } else {
        value = t.toDouble(&ok);
    }
    if (!ok) {
        return -1.0;
    }
    return std::clamp(value, 0.0, scale);
}

// SVG colour syntax: #rgb, #rrggbb, rgb() and rgba() with numbers or percentages, and colour keywords.
bool parseColor(const QString& text, Color& color)
{
    const QString t = text.trimmed();
    static const QRegularExpression function(QStringLiteral("^(rgba?)\\s*\\(([^)]*)\\)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = function.match(t);
    if (match.hasMatch()) {
        const QStringList parts = match.captured(2).split(u',');
        // "rgba" has four letters and "rgb" three; the number of parts must agree, so
        // "rgb(1,2,3,0.5)" is refused, as is a list separated by spaces alone.
        const bool withAlpha = match.captured(1).size() == 4;
        if (parts.size() != (withAlpha ? 4 : 3)) {
            return false;
        }
        double rgb[3];
        for (int i = 0; i < 3; ++i) {
            rgb[i] = channel(parts[i], 255.0);
            if (rgb[i] < 0.0) {
                return false;
            }
        }
        double alpha = 1.0;
        if (withAlpha) {
            bool ok = false;
            // Alpha is a plain number from 0 to 1; a percentage fails the conversion and refuses
            // the colour.
            alpha = std::clamp(parts[3].trimmed().toDouble(&ok), 0.0, 1.0);
            if (!ok) {
                return false;
            }
        }
        color = {static_cast<float>(rgb[0] / 255.0), static_cast<float>(rgb[1] / 255.0),
                 static_cast<float>(rgb[2] / 255.0), static_cast<float>(alpha)};
        return true;
    }
    // QColor also accepts longer hex forms, some with alpha in front; only the three and six digit
    // forms pass here.
    if (t.startsWith(u'#') && t.size() != 4 && t.size() != 7) {
        return false;
    }
    const QColor parsed = QColor::fromString(t);
    if (!parsed.isValid()) {
        return false;
    }
    color = {static_cast<float>(parsed.redF()), static_cast<float>(parsed.greenF()),
             static_cast<float>(parsed.blueF()), 1.0f};
    return true;
}

QString colorText(const Color& color)
{
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    if (color.a >= 1.0f) {
        return QString::asprintf("#%02x%02x%02x", byte(color.r), byte(color.g), byte(color.b));
    }
    return QString::asprintf("rgba(%d,%d,%d,%g)", byte(color.r), byte(color.g), byte(color.b),
                             static_cast<double>(std::max(color.a, 0.0f)));
}

// A style declaration beats the attribute of the same name, as in CSS; the text is empty when
// neither is present.
QString fillText(const QDomElement& element)
{
    const StyleFill style = findStyleFill(element.attribute(QStringLiteral("style")));
    return style.found ? style.value : element.attribute(QStringLiteral("fill"));
}

SvgElement wrap(const QDomElement& element)
{
    return SvgElement(std::make_unique<SvgElement::Impl>(SvgElement::Impl{element}));
}

// Takes exactly four numbers split by spaces or commas, such as "0,0 24 24". After a failure the
// array may be partly overwritten, so the caller must not use it.
bool parseNumbers(const QString& text, double (&numbers)[4])
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList parts = text.trimmed().split(separators, Qt::SkipEmptyParts);
    if (parts.size() != 4) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toDouble(&ok);
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Percentages of the viewport: the renderer would read "100%" as 100 user units.
void resolvePercentages(QDomElement element, double width, double height)
{
    // Each list names the attributes measured against one side of the viewport: with a width of
    // 24, an x of "50%" becomes "12".
    static const char* const horizontal[] = {"x", "x1", "x2", "cx", "rx", "width"};
    static const char* const vertical[] = {"y", "y1", "y2", "cy", "ry", "height"};
    // SVG measures a radius against this normalised diagonal: a 30 by 40 viewport gives the root
    // of 1250, about 35.4.
    const double diagonal = std::sqrt((width * width + height * height) / 2.0);
    auto resolve = [&](const char* name, double base) {
        const QString key = QString::fromLatin1(name);
        const QString value = element.attribute(key).trimmed();
        // A missing attribute reads as empty text and stops here too, so none is added.
        if (!value.endsWith(u'%')) {
            return;
        }
        bool ok = false;
        const double percent = value.chopped(1).toDouble(&ok);
        if (ok) {
            element.setAttribute(key, QString::number(percent * base / 100.0, 'g', 10));
        }
    };
    for (const char* name : horizontal) {
        resolve(name, width);
    }
    for (const char* name : vertical) {
        resolve(name, height);
    }
    resolve("r", diagonal);
    // The recursion goes as deep as the tree, which load has already limited.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        resolvePercentages(child, width, height);
    }
}

// The renderer reads no alpha in a colour and drew a see-through rgba() fill opaque black: the
// colour's alpha moves into the fill's opacity, which it reads.
void moveFillAlpha(QDomElement element)
{
    const QString style = element.attribute(QStringLiteral("style"));
    const StyleFill fill = findStyleFill(style);
    Color color;
    // Opaque fills, and those that are no colour, such as "none" or url(), are left alone.
    if (parseColor(fill.found ? fill.value : element.attribute(QStringLiteral("fill")), color) && color.a < 1.0f) {
        const StyleFill styleOpacity = findStyleFill(style, QLatin1String("fill-opacity"));
        bool ok = false;
        double opacity =
            (styleOpacity.found ? styleOpacity.value : element.attribute(QStringLiteral("fill-opacity"))).toDouble(&ok);
        // Both opacities multiply: a fill-opacity of 0.5 with a colour alpha of 0.5 gives 0.25. A
        // missing or unreadable fill-opacity counts as 1.
        opacity = (ok ? std::clamp(opacity, 0.0, 1.0) : 1.0) * color.a;
        const QString solid = colorText({color.r, color.g, color.b, 1.0f});
        const QString faded = QString::number(opacity, 'g', 6);
        // If the style holds either property, the new opacity must go there, as an attribute would
        // lose to it. "fill:rgba(255,0,0,0.5)" becomes "fill:#ff0000;fill-opacity:0.5"; an older
        // fill-opacity may stay in front, overridden.
        if (fill.found || styleOpacity.found) {
            // The last declaration wins.
            QString edited = style;
            if (fill.found) {
                edited.replace(fill.start, fill.length, QStringLiteral("fill:") + solid);
            } else {
                // Here only the opacity came from the style, so the colour is replaced where it
                // stands, in the attribute.
                element.setAttribute(QStringLiteral("fill"), solid);
            }
            element.setAttribute(QStringLiteral("style"), edited + QStringLiteral(";fill-opacity:") + faded);
        } else {
            element.setAttribute(QStringLiteral("fill"), solid);
            element.setAttribute(QStringLiteral("fill-opacity"), faded);
        }
    }
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        moveFillAlpha(child);
    }
}

// The document without the elements nested deeper than kMaxDepth, so that every
// walk of its tree, ours and the renderer's, stays within the stack. `cut` tells
// whether any was left out. A document the reader cannot read stays as it is up to
// the depth, so that the parser refuses it as before. Names and namespace
// declarations are copied as written: the copy reads as the original did.
QByteArray withinDepth(const QByteArray& bytes, bool& cut)
{
    cut = false;
    {
        // The first pass only counts open elements, the root being 1, and stops at the first one
        // beyond the limit. A reader error also ends it, and the untouched bytes go on to the
        // parser.
        QXmlStreamReader reader(bytes);
        reader.setNamespaceProcessing(false);
        int depth = 0;
        while (!reader.atEnd() && depth <= SvgDocument::kMaxDepth) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            depth += token == QXmlStreamReader::StartElement ? 1 : token == QXmlStreamReader::EndElement ? -1 : 0;
        }
        if (depth <= SvgDocument::kMaxDepth) {
            return bytes;
        }
    }
    cut = true;
    QByteArray out;
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    QXmlStreamWriter writer(&out);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid) {
            // Empty bytes make the parser fail, and load then returns kFail.
            return {};
        }
        // This start tag would open level kMaxDepth + 1. Skipping consumes everything up to its
        // end tag, so the depth stays as it is.
        if (token == QXmlStreamReader::StartElement && depth == SvgDocument::kMaxDepth) {
            reader.skipCurrentElement();
            continue;
        }
        depth += token == QXmlStreamReader::StartElement ? 1 : token == QXmlStreamReader::EndElement ? -1 : 0;
        writer.writeCurrentToken(reader);
    }
    // An error inside a skipped element ends the loop without passing the check for an invalid
    // token, so the reader is asked again.
    return reader.hasError() ? QByteArray() : out;
}

}  // namespace

SvgElement::SvgElement() : impl_(std::make_unique<Impl>()) {}
SvgElement::SvgElement(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SvgElement::~SvgElement() = default;
// Copies the handle, not the node: an edit through either copy shows in both.
SvgElement::SvgElement(const SvgElement& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}

// Points this handle at the other's node; the element it referred to before is not changed.
SvgElement& SvgElement::operator=(const SvgElement& other)
{
    *impl_ = *other.impl_;
    return *this;
}

bool SvgElement::isNull() const
{
    return impl_->element.isNull();
}

bool SvgElement::hasAttribute(const char* name) const
{
    return impl_->element.hasAttribute(QString::fromUtf8(name));
}

void SvgElement::setAttribute(const char* name, const std::wstring& value)
{
    impl_->element.setAttribute(QString::fromUtf8(name), QString::fromStdWString(value));
}

// Tells only that a fill is written on this element, not that it can be read; inherited fills do
// not count.
bool SvgElement::hasFill() const
{
    return impl_->element.hasAttribute(QStringLiteral("fill"))
           || findStyleFill(impl_->element.attribute(QStringLiteral("style"))).found;
}

// The paint is reset before parsing. An element without a fill has empty text and ends in
// kInvalidArgument, so hasFill is needed to tell it from an unreadable one.
Os::HResult SvgElement::getFill(SvgPaint& paint) const
{
    const QString text = fillText(impl_->element).trimmed();
    paint = {};
    if (text == QLatin1String("none") || text == QLatin1String("currentColor") || text == QLatin1String("inherit")
        || text.startsWith(QLatin1String("url("))) {
        paint.kind = SvgPaint::Kind::Other;
        return Os::kOk;
    }
    if (!parseColor(text, paint.color)) {
        return Os::kInvalidArgument;
    }
    paint.kind = SvgPaint::Kind::Color;
    return Os::kOk;
}

// Writes the colour where it takes effect: a fill in the style is replaced there, since it would
// override the attribute. "stroke:red;fill:blue" set to green becomes "stroke:red;fill:#00ff00".
// With duplicates, the last one is edited, which is the one that counts.
Os::HResult SvgElement::setFillColor(const Color& color)
{
    QDomElement& element = impl_->element;
    const QString style = element.attribute(QStringLiteral("style"));
    const StyleFill fill = findStyleFill(style);
    if (fill.found) {
        QString edited = style;
        edited.replace(fill.start, fill.length, QStringLiteral("fill:") + colorText(color));
        element.setAttribute(QStringLiteral("style"), edited);
    } else {
        element.setAttribute(QStringLiteral("fill"), colorText(color));
    }
    return Os::kOk;
}

// Text and comments between elements are passed over; the handle is null when there is no child
// element.
SvgElement SvgElement::getFirstChild() const
{
    return wrap(impl_->element.firstChildElement());
}

SvgElement SvgElement::getNextSibling() const
{
    return wrap(impl_->element.nextSiblingElement());
}

SvgDocument::SvgDocument() : impl_(std::make_unique<Impl>()) {}
SvgDocument::~SvgDocument() = default;

Os::HResult SvgDocument::load(const std::wstring& path, std::unique_ptr<SvgDocument>& document)
{
    Os::PosixFile file;
    std::uint64_t size = 0;
    if (!file.open(Os::toFileSystemPath(path), Os::PosixFile::Mode::Read) || !file.size(size)) {
        return Os::hresultFromWin32(Os::lastError());
    }
    // QByteArray counts in a signed type, so a larger size could not be represented.
    if (size > std::uint64_t(std::numeric_limits<qsizetype>::max())) {
        return Os::kOutOfMemory;
    }
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    std::size_t done = 0;
    if (!file.read(bytes.data(), bytes.size(), done)) {
        return Os::hresultFromWin32(Os::lastError());
    }
    // Drops the uninitialised tail if fewer bytes arrived than the size promised.
    bytes.truncate(static_cast<qsizetype>(done));
    std::unique_ptr<SvgDocument> made(new SvgDocument());
    bytes = withinDepth(bytes, made->impl_->cut);
    // Namespace processing must be on, as localName below is empty without it; it also lets a
    // prefixed root such as "svg:svg" pass.
    if (!made->impl_->document.setContent(bytes, true)) {
        return Os::kFail;
    }
    const QDomElement root = made->impl_->document.documentElement();
    if (root.isNull() || root.localName() != QLatin1String("svg")) {
        return Os::kFail;
    }
    // The caller's pointer changes only here, so a failed load leaves the earlier document in
    // place.
    document = std::move(made);
    return Os::kOk;
}

bool SvgDocument::wasCut() const
{
    return impl_->cut;
}

SvgElement SvgDocument::getRoot() const
{
    return wrap(impl_->document.documentElement());
}

// Needs a surface between beginDraw and endDraw, as the painter is missing otherwise and the
// result is kFail.
Os::HResult SvgDocument::draw(Surface& surface, float width, float height) const
{
    QPainter* painter = surface.impl().painter.get();
    if (painter == nullptr) {
        return Os::kFail;
    }
    // The renderer's output is not tracked by rectangle, so the whole image counts as changed,
    // even if a return below draws nothing.
    surface.impl().markAllDrawn();
    const QDomElement root = impl_->document.documentElement();
    // Without a viewBox one user unit is one unit of the requested size.
    double box[4] = {0.0, 0.0, width, height};
    if (root.hasAttribute(QStringLiteral("viewBox")) && !parseNumbers(root.attribute(QStringLiteral("viewBox")), box)) {
        return Os::kOk;
    }
    // An empty area shows nothing, and the scales further down divide by the box's sides.
    if (box[2] <= 0.0 || box[3] <= 0.0 || width <= 0.0f || height <= 0.0f) {
        return Os::kOk;
    }
    // A deep clone keeps the loaded tree as written. Without a viewBox the percentages depend on
    // the size asked for, so resolving them in place would fix them to the first draw.
    QDomDocument copy = impl_->document.cloneNode(true).toDocument();
    QDomElement copyRoot = copy.documentElement();
    // Starts below the root, whose own width and height are not measured against its viewBox. The
    // fill pass includes the root, as children inherit its fill.
    for (QDomElement child = copyRoot.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        resolvePercentages(child, box[2], box[3]);
    }
    moveFillAlpha(copyRoot);
    QSvgRenderer renderer(copy.toByteArray());
    if (!renderer.isValid()) {
        return Os::kFail;
    }
    renderer.setViewBox(QRectF(box[0], box[1], box[2], box[3]));

    // The renderer stretches the viewBox over the bounds it is given: the bounds carry the fit.
    const QStringList aspect =
        root.attribute(QStringLiteral("preserveAspectRatio")).split(u' ', Qt::SkipEmptyParts);
    // The SVG defaults, used when the attribute is missing or names only part of the fit.
    QString align = QStringLiteral("xMidYMid");
    bool slice = false;
    for (const QString& word : aspect) {
        if (word == QLatin1String("slice")) {
            slice = true;
        } else if (word != QLatin1String("meet") && word != QLatin1String("defer")) {
            align = word;
        }
    }
    // With "none" these full bounds stay, and both axes stretch independently.
    QRectF bounds(0.0, 0.0, width, height);
    if (align != QLatin1String("none")) {
        const double sx = width / box[2];
        const double sy = height / box[3];
        // A 24 by 24 box in 100 by 50 has scales of about 4.17 and 2.08. Meeting takes the
        // smaller: 50 by 50, placed at x 25. Slicing takes the larger: 100 by 100, placed at y
        // -25.
        const double scale = slice ? std::max(sx, sy) : std::min(sx, sy);
        const double w = box[2] * scale;
        const double h = box[3] * scale;
        auto place = [](const QString& part, double room, double size) {
            if (part == QLatin1String("Min")) {
                return 0.0;
            }
            if (part == QLatin1String("Max")) {
                return room - size;
            }
            return (room - size) / 2.0;
        };
        // In "xMinYMax" the three letters from 1 and from 5 name the two positions; a word of
        // another length is centred.
        const QString xPart = align.size() == 8 ? align.mid(1, 3) : QStringLiteral("Mid");
        const QString yPart = align.size() == 8 ? align.mid(5, 3) : QStringLiteral("Mid");
        bounds = QRectF(place(xPart, width, w), place(yPart, height, h), w, h);
    }
    // A sliced image is larger than the target, so it is clipped within any clip already set;
    // saving and restoring returns the painter to the surface's own state.
    painter->save();
    painter->setClipRect(QRectF(0.0, 0.0, width, height), Qt::IntersectClip);
    renderer.render(painter, bounds);
    painter->restore();
    return Os::kOk;
}

}  // namespace Platform::Draw

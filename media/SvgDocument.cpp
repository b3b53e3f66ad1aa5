/*
 * Loads an SVG file and draws it into an image of a requested size, painting it in the caller's
 * colour when its visible plain fills share one. The constructor does the analysis: it walks the
 * element tree, sets monochrome and hasSize, and gives the root a fill when the walk found none.
 * createResourceBuffer then acts on those two flags before it draws, so recolouring and resizing
 * both happen on the loaded tree, not on pixels. Failures travel as exceptions up to canLoadFile
 * and createResourceBuffer, which turn them into false and null.
 */
#include "media/SvgDocument.h"

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "media/ImageDrawing.h"
#include "media/ResourceBuffer.h"

#include <exception>
#include <string>

namespace Media {

namespace {

std::wstring floatText(float value)
{
    // Six digits follow the point, so 64 is written as 64.000000.
    return std::to_wstring(value);
}

}  // namespace

SvgDocument::SvgDocument(const std::wstring& path)
{
    System::checkHResult(Platform::Draw::SvgDocument::load(path, document), "draw::SvgDocument::load",
                         "Media::SvgDocument::SvgDocument");
    if (document->wasCut()) {
        System::Log::warnW("Media::SvgDocument::SvgDocument", L"elements nested deeper than %d levels are ignored. [%s]",
                           Platform::Draw::SvgDocument::kMaxDepth, path.c_str());
    }
    // The walks below recurse once a level; the load has bounded the levels.
    Platform::Draw::SvgElement root = document->getRoot();
    ColorF found;
    monochrome = checkMonochrome(root, found);
    // Alpha 0 means the walk met no visible plain colour, and in that case it has also returned
    // true. The white fill on the root gives setColor something to replace, so such a picture can
    // still take the figure's colour.
    if (found.a == 0.0f) {
        System::checkHResult(root.setFillColor({1.0f, 1.0f, 1.0f, 1.0f}), "element->SetAttributeValue",
                             "Media::SvgDocument::SvgDocument");
    }
    hasSize = root.hasAttribute("width") || root.hasAttribute("height");
}

SvgDocument::~SvgDocument() = default;

bool SvgDocument::checkMonochrome(Platform::Draw::SvgElement element, ColorF& color)
{
    if (element.hasFill()) {
        Platform::Draw::SvgPaint paint;
        System::checkHResult(element.getFill(paint), "element->GetAttributeValue",
                             "Media::SvgDocument::checkMonochrome");
        // A fill no one sees is no colour of the picture: counted, it made a see-through helper
        // shape a second colour when it came after the first, and none when before.
        if (paint.kind == Platform::Draw::SvgPaint::Kind::Color && paint.color.a > 0.0f) {
            const auto& c = paint.color;
            // The comparison is exact and includes alpha: the same red at alpha 1 and at 0.5
            // counts as two colours. The first visible colour is stored, and a later different one
            // ends the walk with false.
            if (c.r != color.r || c.g != color.g || c.b != color.b || c.a != color.a) {
                if (color.a > 0.0f) {
                    return false;
                }
                color = {c.r, c.g, c.b, c.a};
            }
        }
    }
    for (Platform::Draw::SvgElement child = element.getFirstChild(); !child.isNull(); child = child.getNextSibling()) {
        if (!checkMonochrome(child, color)) {
            return false;
        }
    }
    return true;
}

// The colour's own alpha is not used, so a half transparent fill stays half transparent and an
// invisible one stays invisible. Fills of another kind than a plain colour are left as they are.
void SvgDocument::setColor(Platform::Draw::SvgElement element, const ColorF& color)
{
    if (element.hasFill()) {
        Platform::Draw::SvgPaint paint;
        System::checkHResult(element.getFill(paint), "element->GetAttributeValue", "Media::SvgDocument::setColor");
        if (paint.kind == Platform::Draw::SvgPaint::Kind::Color) {
            System::checkHResult(element.setFillColor({color.r, color.g, color.b, paint.color.a}), "paint->SetColor",
                                 "Media::SvgDocument::setColor");
        }
    }
    for (Platform::Draw::SvgElement child = element.getFirstChild(); !child.isNull(); child = child.getNextSibling()) {
        setColor(child, color);
    }
}

void SvgDocument::setSize(float width, float height)
{
    Platform::Draw::SvgElement root = document->getRoot();
    root.setAttribute("width", floatText(width));
    root.setAttribute("height", floatText(height));
}

// Judges by the name alone; the file is not opened, so canLoadFile is the check of its content.
bool SvgDocument::isSvgFile(const std::wstring& path)
{
    return System::FileName::getExtension(path) == L"svg";
}

// Does the constructor's whole work and throws the result away, so a call costs as much as a real
// load.
bool SvgDocument::canLoadFile(const std::wstring& path)
{
    try {
        SvgDocument document(path);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::unique_ptr<ResourceBuffer> SvgDocument::createResourceBuffer(const std::wstring& path, std::uint32_t width,
                                                                  std::uint32_t height, const ColorF& color,
                                                                  std::uint32_t pixelFormat)
{
    const std::uint32_t format = pixelFormat != 0 ? pixelFormat : Direct3DService::Get().pixelFormat;
    try {
        ImageDrawing drawing(width, height, format);
        SvgDocument document(path);
        if (document.monochrome) {
            setColor(document.document->getRoot(), color);
        }
        // A root with neither width nor height is left without them; the size then reaches the
        // drawing only through the arguments of draw.
        if (document.hasSize) {
            document.setSize(static_cast<float>(width), static_cast<float>(height));
        }
        System::checkHResult(document.document->draw(drawing.surface(), static_cast<float>(width),
                                                     static_cast<float>(height)),
                             "Direct3DService::Get().d2dContext->DrawSvgDocument",
                             "Media::SvgDocument::createResourceBuffer");
        return drawing.finish();
    } catch (const std::exception&) {
        // Already logged where it was raised; the caller sees a null image.
        return nullptr;
    }
}

}  // namespace Media

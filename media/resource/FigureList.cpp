/*
 * Builds the list of figures the user can choose and draws one of them into a new texture. The
 * built-in table and then the SVG files become entries, and the same indexes are published in a
 * name list shared by the whole process. Both create methods end in drawFigure, which chooses
 * between the SVG renderer, a plain clear, a stroked outline and a filled one. Entries and
 * roundStyle only point at the outlines and stroke style passed to fill, so both must outlive the
 * drawing calls.
 */
#include "media/resource/FigureList.h"

#include "core/File.h"
#include "core/FileName.h"
#include "media/ImageDrawing.h"
#include "media/ResourceBuffer.h"
#include "media/SvgDocument.h"

#include <algorithm>

namespace Resource {

namespace {

// The position in the table is the figure index. Background and square share outline 1 and differ
// by kind, because the background takes its size from the frame.
struct BuiltinFigure {
    const wchar_t* name;
    std::int32_t kind;
    std::size_t outline;
};

// Outline indexes: circle 0, square 1, triangle 2, pentagon 3, hexagon 4, star 5, heart 6.
constexpr BuiltinFigure kBuiltins[] = {{L"背景", 1, 1},   {L"円", 3, 0},     {L"四角形", 2, 1}, {L"三角形", 0, 2},
                                       {L"五角形", 0, 3}, {L"六角形", 0, 4}, {L"星型", 0, 5},   {L"ハート", 0, 6}};

}  // namespace

NameList& FigureList::getNameList()
{
    // The initializer runs once, even with several threads calling, so the built-in names are in
    // place before a caller sees the list.
    static NameList& list = []() -> NameList& {
        static NameList made;
        for (std::size_t i = 0; i < std::size(kBuiltins); ++i) {
            made.add(static_cast<std::int32_t>(i), kBuiltins[i].name);
        }
        return made;
    }();
    return list;
}

std::vector<std::wstring> FigureList::listFigureFiles(const std::wstring& folder)
{
    const std::vector<System::File::Entry> found =
        System::File::findFiles(System::FileName::expandedPath(folder + L"/*.svg"), folder);
    std::vector<std::wstring> paths;
    // The sorted result holds pointers to entries, so the paths are copied into strings that
    // outlive this function's search result.
    for (const System::File::Entry* entry : System::File::sortByName(found)) {
        paths.push_back(entry->path);
    }
    return paths;
}

void FigureList::fill(const std::array<PathData, 8>& outlines, const Platform::Draw::StrokeStyle* round)
{
    roundStyle = round;
    // Clearing first keeps a second fill from doubling the entries. Their order sets the index:
    // built-ins take 0 to 7, the first SVG file 8.
    entries.clear();
    for (const BuiltinFigure& builtin : kBuiltins) {
        entries.push_back({builtin.name, &outlines[builtin.outline], std::wstring(), builtin.kind});
    }
    for (const std::wstring& path : listFigureFiles(L"%Figure%")) {
        entries.push_back({System::FileName::getBaseName(path), nullptr, path, 0});
    }
    NameList& names = getNameList();
    // Indexes 0 to 7 are already in the shared list and are skipped by add.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        names.add(static_cast<std::int32_t>(i), entries[i].name);
    }
}

std::int32_t FigureList::findIndex(const std::wstring& name) const
{
    // The first match wins, so a file with the name of a built-in figure resolves to the built-in.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name == name) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::unique_ptr<Media::ResourceBuffer> FigureList::createFigure(std::int32_t index, const FrameReference& frame,
                                                                std::uint32_t width, std::uint32_t height,
                                                                const Media::ColorF& color, float lineWidth,
                                                                bool rounded) const
{
    // Format 0 stands for the service's own pixelFormat.
    return drawFigure(index, frame, width, height, color, lineWidth, rounded, 0);
}

std::unique_ptr<Media::ResourceBuffer> FigureList::createMaskFigure(std::int32_t index, const FrameReference& frame,
                                                                    std::uint32_t width, std::uint32_t height) const
{
    // The huge line width forces the filled branches: stroking would need a scaled side above 2 *
    // 65536 = 131072 pixels.
    return drawFigure(index, frame, width, height, {0.0f, 0.0f, 0.0f, 1.0f}, 65536.0f, false,
                      Media::Direct3DService::Get().maskFormat);
}

std::unique_ptr<Media::ResourceBuffer> FigureList::drawFigure(std::int32_t index, const FrameReference& frame,
                                                              std::uint32_t width, std::uint32_t height,
                                                              const Media::ColorF& color, float lineWidth,
                                                              bool rounded, std::uint32_t pixelFormat) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) {
        return nullptr;
    }
    const FigureEntry& entry = entries[static_cast<std::size_t>(index)];
    // Replacing the size before the zero test lets a background request of 0 x 0 succeed as long
    // as the frame has a size.
    if (entry.kind == 1) {
        width = frame.width;
        height = frame.height;
    }
    if (width == 0 || height == 0) {
        return nullptr;
    }
    // Line width and rounding have no effect on SVG files, and the format is passed on as given, 0
    // included.
    if (entry.outline == nullptr) {
        return Media::SvgDocument::createResourceBuffer(entry.file, width, height, color, pixelFormat);
    }
    Media::Direct3DService& direct3D = Media::Direct3DService::Get();
    const std::uint32_t format = pixelFormat != 0 ? pixelFormat : direct3D.pixelFormat;
    // Borders that meet in the middle leave a solid rectangle, so a clear is enough. At 100 x 40
    // with a line of 20, 2 * 20 >= 40 holds and the whole texture is filled, with rounded ignored.
    if ((entry.kind == 1 || entry.kind == 2)
        && (2.0f * lineWidth >= static_cast<float>(width) || 2.0f * lineWidth >= static_cast<float>(height))) {
        auto buffer = std::make_unique<Media::ResourceBuffer>(width, height, format);
        // Textures hold premultiplied colour.
        const float fill[4] = {color.r * color.a, color.g * color.a, color.b * color.a, color.a};
        buffer->clear(fill);
        return buffer;
    }
    Media::ImageDrawing drawing(width, height, format);
    Platform::Draw::Surface& surface = drawing.surface();
    // The brush takes the colour components unmultiplied, unlike the clear above.
    const Platform::Draw::SolidColorBrush brush({color.r, color.g, color.b, color.a});
    const PathData& outline = *entry.outline;
    float w = static_cast<float>(width);
    float h = static_cast<float>(height);
    float base = 0.0f;
    // The circle gives up half a pixel on each side: a width of 100 spans 0.5 to 99.5.
    if (entry.kind == 3) {
        w -= 1.0f;
        h -= 1.0f;
        base = 0.5f;
    }
    const float factor = outline.lineFactor;
    const float m = std::min(factor * w, factor * h);
    // A stroke straddles its path, so the path is moved inward to keep the outer edge inside the
    // box. For the triangle, factor 0.5, at 100 x 100 with a line of 10: m is 50, the inset 20,
    // and the path is drawn at 10 with size 80. Without rounding, a line of 25 or more fills
    // instead. With rounding the stroke is capped at m, so the inset cannot exceed the shorter
    // side. The test on factor also guards the division.
    if (factor > 0.0f && (rounded || m > 2.0f * lineWidth)) {
        const float stroke = std::min(lineWidth, m);
        const float inset = stroke / factor;
        const auto geometry =
            PathData::createPathGeometry(outline, inset * 0.5f + base, inset * 0.5f + base, w - inset, h - inset);
        surface.drawGeometry(*geometry, brush, stroke, rounded ? roundStyle : nullptr);
    } else {
        const auto geometry = PathData::createPathGeometry(outline, base, base, w, h);
        surface.fillGeometry(*geometry, brush);
    }
    return drawing.finish();
}

}  // namespace Resource

#pragma once

#include "core/ColorF.h"
#include "media/resource/NameList.h"
#include "media/resource/PathData.h"
#include "platform/draw/StrokeStyle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Media {
class ResourceBuffer;
}

namespace Resource {

struct FigureEntry {
    std::wstring name;
    // Null for an SVG file.
    const PathData* outline = nullptr;
    std::wstring file;
    // 0 outline or SVG file, 1 background, 2 square, 3 circle.
    std::int32_t kind = 0;
};

// What a figure drawing takes from the frame it is drawn for.
struct FrameReference {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The figures the user picks from: the built-in shapes, then the SVG files of "%Figure%".
class FigureList {
public:
    // The built-in entries over the service's outlines, then the figure folder's files;
    // the names go into the shared list.
    void fill(const std::array<PathData, 8>& outlines, const Platform::Draw::StrokeStyle* round);

    // Figure index drawn in colour into a new texture of the frame format; null for an index out of
    // range or a zero size. A line width that reaches the middle fills.
    std::unique_ptr<Media::ResourceBuffer> createFigure(std::int32_t index, const FrameReference& frame,
                                                        std::uint32_t width, std::uint32_t height,
                                                        const Media::ColorF& color, float lineWidth,
                                                        bool rounded) const;
    // Figure index filled in opaque black, in the mask format.
    std::unique_ptr<Media::ResourceBuffer> createMaskFigure(std::int32_t index, const FrameReference& frame,
                                                            std::uint32_t width, std::uint32_t height) const;
    std::unique_ptr<Media::ResourceBuffer> drawFigure(std::int32_t index, const FrameReference& frame,
                                                      std::uint32_t width, std::uint32_t height,
                                                      const Media::ColorF& color, float lineWidth, bool rounded,
                                                      std::uint32_t pixelFormat) const;
    // The entry whose name is the text; -1 when none.
    std::int32_t findIndex(const std::wstring& name) const;

    // The names by index, for the items that choose a figure; the built-ins from the first use.
    static NameList& getNameList();
    // Files matching "*.svg" in the folder, sorted by path in UTF-16 order; none for a missing folder.
    static std::vector<std::wstring> listFigureFiles(const std::wstring& folder);

    std::vector<FigureEntry> entries;
    // The resource service's round caps and joins.
    const Platform::Draw::StrokeStyle* roundStyle = nullptr;
};

}  // namespace Resource

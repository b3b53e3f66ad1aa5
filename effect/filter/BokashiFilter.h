#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "media/ComputeShader.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Effect {

// "ぼかし": box blur; other effects use its blur on the registered prototype.
class BokashiFilter final : public EffectBase {
public:
    BokashiFilter();
    ~BokashiFilter() override;

    // Box passes per axis and edge mode, running sums over segments of lines, and their constants.
    struct CommonResource {
        struct Constant {
            std::int32_t width;
            std::int32_t height;
            std::int32_t range;
            float divide;
        };
        // Of the passes that run both boxes of an axis at once.
        struct TentConstant {
            std::int32_t width;
            std::int32_t height;
            std::int32_t rangeA;
            std::int32_t rangeB;
            float divide;
            float padding[3];
        };
        // Of the passes over reduced cells.
        struct CellConstant {
            std::int32_t width;
            std::int32_t height;
            std::int32_t range;
            std::int32_t grow;
            float frac;
            float divide;
            float padding[2];
        };
        // Of overCells: where each blur's cells are read (uv = pixel centre x scale + bias), and the picture's place.
        struct OverConstant {
            float reading[4][4];
            std::int32_t origin[2];
            std::int32_t padding[2];
        };
        CommonResource();
        ~CommonResource();
        // Indexed by mode x 2 + (vertical ? 1 : 0).
        Media::ComputeShader segment[6];
        // Both boxes of an axis in one pass, indexed alike.
        Media::ComputeShader tent[6];
        // Of blurAlpha: the vertical passes from a picture's alpha, the horizontal ones over a single channel.
        Media::ComputeShader alphaTentY;
        Media::ComputeShader alphaTentX;
        // Of blurCells, halveCells and overCells: a box with fractional ends along x and y, the
        // means of 2 x 2 blocks, and the cells read back between their centres.
        Media::ComputeShader cellBox[2];
        Media::PixelShader halve;
        Media::PixelShader cellsOver;
        std::shared_ptr<Platform::Gpu::Buffer> cellConstant;
        std::shared_ptr<Platform::Gpu::Buffer> overConstant;
        CellConstant cellData{};
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        std::shared_ptr<Platform::Gpu::Buffer> tentConstant;
        Constant constantData{};
        TentConstant tentData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    const std::shared_ptr<CommonResource>& resource() const { return common; }
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    // Consumes image. Edge mode 0 grows the image by the blur, 1 keeps its size with
    // transparent outside, 2 repeats the edge; other values act as 0. Needs the registered prototype.
    std::unique_ptr<Media::ResourceBuffer> blur(std::unique_ptr<Media::ResourceBuffer>&& image, std::int32_t size,
                                                float aspect, std::int32_t mode);
    // The alpha channel of image blurred as blur (image, size, 0, 0) blurs it, grown by size on every
    // side, into a single-channel 32-bit float buffer; for what needs the silhouette alone. image is kept.
    std::unique_ptr<Media::ResourceBuffer> blurAlpha(Media::ResourceBuffer& image, std::int32_t size);
    // A blur of edge mode 0 worked on the picture reduced to cells of reduction x reduction pixels:
    // the blurred cells and the cells they grew by on each side.
    struct CellBlur {
        std::unique_ptr<Media::ResourceBuffer> cells;
        std::int32_t reduction = 1;
        std::int32_t grown = 0;
    };
    // The side of the cells a blur of size may be worked on within its bound (the largest power of two
    // at most a fifteenth of the size, up to 64); 1 when it must be worked on the pixels.
    static std::int32_t reductionFor(std::int32_t size);
    // The mean of each 2 x 2 block of image, 0 beyond it; image is kept.
    std::unique_ptr<Media::ResourceBuffer> halveCells(Media::ResourceBuffer& image);
    // blur (picture, size, 0, 0) worked on cells, the picture reduced by reduction (kept): each box of an
    // axis becomes one of as many cells as it spans pixels, whole cells and a part of one at each end.
    CellBlur blurCells(Media::ResourceBuffer& cells, std::int32_t reduction, std::int32_t size);
    // The most blurs overCells takes.
    static constexpr std::size_t kCellLayers = 4;
    // A new width x height picture, written whole: picture placed at (x0, y0), 0 around it, with blurs
    // (1 to kCellLayers, of that picture's light) added as layers where blur (light, size, 0, 0) would lie
    // centred on it, read between the cells' centres. picture and blurs are kept.
    std::unique_ptr<Media::ResourceBuffer> overCells(Media::ResourceBuffer& picture, std::uint32_t width,
                                                     std::uint32_t height, std::int32_t x0, std::int32_t y0,
                                                     const std::vector<CellBlur>& blurs);
    // One box pass of the radius per axis; consumes image.
    std::unique_ptr<Media::ResourceBuffer> boxBlur(std::unique_ptr<Media::ResourceBuffer>&& image, std::int32_t radius,
                                                   std::int32_t mode);
    // The horizontal and vertical sizes of a blur of size: a positive aspect narrows the vertical one,
    // a negative one the horizontal.
    static std::array<std::int32_t, 2> axisSizes(std::int32_t size, float aspect);

    EffectItemNumber range{items, L"範囲", 5.0, 0.0, 1000.0, 1.0};
    EffectItemNumber aspect{items, L"縦横比", 0.0, -100.0, 100.0, 0.01};
    EffectItemNumber lightStrength{items, L"光の強さ", 0.0, 0.0, 60.0, 0.1};
    EffectItemCheck fixedSize{items, L"サイズ固定", false, true};

private:
    std::unique_ptr<Media::ResourceBuffer> boxPassCompute(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                          Media::ComputeShader& shader, std::int32_t width,
                                                          std::int32_t height, std::int32_t radius,
                                                          std::uint32_t groupsX, std::uint32_t groupsY);
    // One dispatch of shader from image into a new width x height buffer, constants already uploaded.
    static std::unique_ptr<Media::ResourceBuffer> dispatchPass(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                               Media::ComputeShader& shader,
                                                               const std::shared_ptr<Platform::Gpu::Buffer>& constants,
                                                               const void* data, std::uint32_t width,
                                                               std::uint32_t height, std::uint32_t groupsX,
                                                               std::uint32_t groupsY);
    // One pass of a blur: the shader of the mode and axis.
    std::unique_ptr<Media::ResourceBuffer> axisPass(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                    std::int32_t mode, bool vertical, std::int32_t radius);
    // Box passes of radii a then b along one axis, as one pass when both are set; the kernel is
    // their convolution, so the result is that of the two passes up to rounding.
    std::unique_ptr<Media::ResourceBuffer> tentPass(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                    std::int32_t mode, bool vertical, std::int32_t a, std::int32_t b);

    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect

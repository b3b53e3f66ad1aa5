#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"
#include "media/ComputeShader.h"
#include "media/PixelShader.h"
#include "media/resource/FigureList.h"
#include "platform/gpu/Objects.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Edit {
class Scene;
}

namespace Effect {

// "レンズブラー": lens blur with a kernel of the figure list.
class BokehFilter final : public EffectBase {
public:
    BokehFilter();
    ~BokehFilter() override;

    // The full-resolution passes tap by tap (0 outside, edge repeated), the reduced pass and their
    // constants; and the quick full-resolution road: the picture padded (lensPad.ps), its row prefix
    // sums (lensPrefix.cs) and the kernel's pieces read from them (lensPieces.ps).
    struct CommonResource {
        struct Constant {
            float offset[2];
            float step[2];
            float ratio[2];
            std::int32_t sampleNum;
            std::int32_t padding;
        };
        // Vectors of pieces the constants hold, as LensBlock.hlsli has it.
        static constexpr std::size_t kPieces = 3136;
        struct PieceConstant {
            std::int32_t runCount;
            std::int32_t pairCount;
            float totalInverse;
            float baseInverse;
            float pieces[kPieces][4];
        };
        // A kernel of at most this many vectors of pieces met a second time is read by a shader
        // written for its pieces alone; the kernels met last are kept, written or not.
        static constexpr std::size_t kWrittenPieces = 256;
        static constexpr std::size_t kWrittenKernels = 16;
        CommonResource();
        ~CommonResource();
        Media::PixelShader clear;
        Media::PixelShader edge;
        Media::PixelShader reduced;
        Media::PixelShader pad;
        Media::PixelShader pieces;
        Media::ComputeShader prefix;
        // The written shaders by their kernel's pieces (the counts of runs and pairs, then the
        // vectors); empty for a kernel met once.
        std::map<std::vector<float>, std::unique_ptr<Media::PixelShader>> written;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        std::shared_ptr<Platform::Gpu::Buffer> pieceConstant;
        Constant constantData{};
        PieceConstant pieceData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    const std::shared_ptr<CommonResource>& resource() const { return common; }
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    // Consumes image, already in the exponential domain; size is the radius. The kernel is figure
    // shape of the list ("背景" at the scene's size); without one the image is returned.
    std::unique_ptr<Media::ResourceBuffer> bokehBlur(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                     const Edit::Scene* scene, std::int32_t shape, std::int32_t size,
                                                     bool fixed);
    // Consumes image; the mean of factor x factor blocks, the last row and column repeated.
    std::unique_ptr<Media::ResourceBuffer> reduce(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                  std::int32_t factor);

    EffectItemNumber range{items, L"範囲", 5.0, 0.0, 1000.0, 1.0};
    EffectItemNumber lightStrength{items, L"光の強さ", 32.0, 0.0, 60.0, 0.1};
    EffectItemSelect shape{items, L"形状", 1, Resource::FigureList::getNameList()};
    EffectItemCheck fixedSize{items, L"サイズ固定", false, true};

private:
    // The kernel of figure shape at side x side ("背景" at the scene's size); null without one.
    static std::unique_ptr<Media::ResourceBuffer> drawKernel(const Edit::Scene* scene, std::int32_t shape,
                                                             std::uint32_t side);
    // The full-resolution blur of image by kernel (2 size + 1 across) through its pieces; base above 0
    // takes the exponential pair on the way. Null, image untouched, where the padded picture or its
    // sums would pass the largest texture.
    std::unique_ptr<Media::ResourceBuffer> pieceBlur(Media::ResourceBuffer& image, Media::ResourceBuffer& kernel,
                                                     std::int32_t size, bool fixed, float base);

    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect

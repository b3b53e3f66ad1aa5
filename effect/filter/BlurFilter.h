#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "media/ComputeShader.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

#include <cstdint>

namespace Effect {

// "放射ブラー": radial blur towards a centre; flash and scene changes share it.
class BlurFilter final : public EffectBase {
public:
    BlurFilter();
    ~BlurFilter() override;

    // The radial pass and its constants; and the same picture from a table of integrals along rays
    // (radialTable.cs, radialTableBlur.ps), or of the means of their segments (radialMean.cs,
    // radialMeanBlur.ps), for blurs whose direct sum would read too many texels, the pixels whose
    // segments are short from the direct sum counted texel by texel (radialShort.ps).
    struct CommonResource {
        struct Constant {
            std::int32_t sampleNum;
            float sampleStep;
            float center[2];
            float offset[2];
            float padding[2];
        };
        struct TableConstant {
            std::int32_t sampleNum;
            float sampleStep;
            float center[2];
            float offset[2];
            float rayIntervals;
            float radialStep;
            float tableScale[2];
            float nudge;
            float fineColumns;
            float coarseStep;
            float padding[3];
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader radial;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        Constant constantData{};
        Media::ComputeShader table;
        Media::PixelShader tableBlur;
        Media::ComputeShader mean;
        Media::PixelShader meanBlur;
        Media::PixelShader shortRadial;
        std::shared_ptr<Platform::Gpu::Buffer> tableConstant;
        TableConstant tableData{};
        // Above this many texel reads (samples times output pixels) the table serves; tests lower it.
        std::uint64_t directReads = std::uint64_t{1} << 25;
        // Above this many pixels drawn an entry of the table the means serve; tests move it. Whether
        // the last blur of the table's road read them.
        double meanPixels = 2.0;
        bool meanTable = false;
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    const std::shared_ptr<CommonResource>& resource() const { return common; }
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    // Reads image without consuming it; moves the placement centre when the image grows unevenly.
    // range in percent (0 to under 100), x and y the centre's offset from the image centre.
    std::unique_ptr<Media::ResourceBuffer> radialBlur(Media::ResourceBuffer& image, float& centerX, float& centerY,
                                                      float range, float x, float y, bool fixed);

    EffectItemNumber range{items, L"範囲", 20.0, 0.0, 80.0, 0.01};
    EffectItemNumber x{items, L"X", 0.0, -2000.0, 2000.0, 0.1};
    EffectItemNumber y{items, L"Y", 0.0, -2000.0, 2000.0, 0.1};
    EffectItemCheck fixedSize{items, L"サイズ固定", false, true};

private:
    // The direct sum's picture from a table of integrals along rays, the pixels of short segments
    // from the direct sum; the direct pass's constants are set.
    void radialFromTable(Media::ResourceBuffer& out, Media::ResourceBuffer& image);

    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect

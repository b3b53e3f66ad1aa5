/*
 * Repeats the image in columns and rows, scrolled by an offset that wraps around. filterVideo has
 * two ways out: one large image holding the tiles, drawn in a single pass, or one separate object
 * for each tile. Both rely on drawWrapped, which stretches a range of texture coordinates over a
 * target and lets the wrapping sampler do the repeating. In the second case the pieces go through
 * ObjectDivide, in the order numberPieces, drawPiece, endPieces, and no image is returned.
 */
#include "effect/filter/ImageLoop.h"

#include "effect/OperationTable.h"
#include "effect/filter/ObjectDivide.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/VertexBufferCommon.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::ImageLoop", kRows};

constexpr std::size_t kWrapSampler = 2;
constexpr std::size_t kNoBlend = 4;
constexpr std::size_t kSolidNoCull = 0;

// The whole target gets the source's texture coordinates u0..u1 across and v0..v1 down,
// sampled with wrap-around: the repetition costs one draw whatever the tile count.
void drawWrapped(Media::ResourceBuffer& target, Media::ResourceBuffer& source, float u0, float v0, float u1, float v1)
{
    auto& d3d = Media::Direct3DService::Get();
    auto& resources = Resource::ShaderResources::get();
    auto& set = *resources.set;
    // Clip space has y upwards and texture v runs downwards, so the lower corners take v1 and the
    // upper ones v0. The quad spans -1 to 1 and thus covers the target, which is not cleared here.
    const Media::XYZ_UV corners[4] = {{-1.0f, -1.0f, 0.0f, u0, v1, 1.0f, 0.0f},
                                      {1.0f, -1.0f, 0.0f, u1, v1, 1.0f, 0.0f},
                                      {1.0f, 1.0f, 0.0f, u1, v0, 1.0f, 0.0f},
                                      {-1.0f, 1.0f, 0.0f, u0, v0, 1.0f, 0.0f}};
    Media::VertexBufferCommon quad(4, Platform::Gpu::kTopologyTriangleStrip, sizeof(Media::XYZ_UV));
    quad.writeQuad(0, corners);
    Platform::Gpu::ContextScope scope(*d3d.device);
    quad.update();
    d3d.bindPixelSampler0(resources.samplerStates.state(kWrapSampler));
    d3d.bindBlendState(resources.blendStates.state(kNoBlend), nullptr);
    d3d.bindRasterizerState(resources.rasterizerStates.state(kSolidNoCull));
    d3d.bindVertexShader(set.textureVertexShader.shader);
    d3d.context->iaSetInputLayout(set.textureVertexShader.inputLayout);
    d3d.bindPixelShader(set.sampleShader.shader);
    d3d.setRenderTargetResource(target);
    // The view is made on first use and stays with the source for later draws.
    if (!source.shaderResourceView) {
        source.createShaderResourceView();
    }
    d3d.context->psSetShaderResource(0, source.shaderResourceView);
    d3d.drawVertexBuffer(quad);
    // Unbinds what was used: Direct3D does not allow a texture to be input and render target at
    // once, and the target is read by later steps. The quad also dies with this function.
    d3d.context->psSetShaderResource(0, nullptr);
    d3d.context->iaSetVertexBuffer(nullptr, 0, 0);
    d3d.context->setRenderTarget(nullptr);
}

}  // namespace

ImageLoop::ImageLoop() : EffectBase(L"画像ループ", EffectKind::Filter, EffectMedia::Video, L"配置")
{
    declareOperations(kOperations);
}

ImageLoop::~ImageLoop() = default;

std::shared_ptr<EffectBase> ImageLoop::create()
{
    return std::make_shared<ImageLoop>();
}

std::unique_ptr<Media::ResourceBuffer> ImageLoop::filterVideo(Render::RenderVideoTargetObject& context,
                                                              std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const std::int32_t cols = EffectItemNumber::roundToUnit(columns.getValue(context));
    const std::int32_t rowCount = EffectItemNumber::roundToUnit(rows.getValue(context));
    const std::uint32_t w = image->width;
    const std::uint32_t h = image->height;
    // From pixels to a share of the image: 50 on a width of 200 gives 0.25. The left edge then
    // shows what was 50 pixels in, so a positive offset moves the picture left, and likewise up.
    const auto ox = static_cast<float>(offsetX.getValue(context) / w);
    const auto oy = static_cast<float>(offsetY.getValue(context) / h);
    if (!separateObjects.value) {
        auto tiles = std::make_unique<Media::ResourceBuffer>(static_cast<std::uint32_t>(cols) * w,
                                                             static_cast<std::uint32_t>(rowCount) * h);
        // The span equals the tile count: 3 columns at 0.25 run from 0.25 to 3.25, three whole
        // copies at the original size.
        drawWrapped(*tiles, *image, ox, oy, static_cast<float>(cols) + ox, static_cast<float>(rowCount) + oy);
        return tiles;
    }
    // The total is announced before the first piece is drawn.
    ObjectDivide::numberPieces(context, cols * rowCount);
    // The scroll is the same for each tile, so it is drawn once and cloned below.
    Media::ResourceBuffer scrolled(w, h);
    drawWrapped(scrolled, *image, ox, oy, 1.0f + ox, 1.0f + oy);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    for (std::int32_t i = 0; i < rowCount; ++i) {
        for (std::int32_t j = 0; j < cols; ++j) {
            // Every piece is given a buffer of its own. Positions are tile centres measured from
            // the middle of the grid: with a width of 100, 3 columns lie at -100, 0 and 100, and 2
            // columns at -50 and 50.
            ObjectDivide::drawPiece(context, *this, scrolled.clone(),
                                    (static_cast<float>(j) - static_cast<float>(cols - 1) / 2.0f) * fw,
                                    (static_cast<float>(i) - static_cast<float>(rowCount - 1) / 2.0f) * fh);
        }
    }
    // Closes the run with the size of the whole grid in pixels.
    ObjectDivide::endPieces(context, cols * static_cast<std::int32_t>(w), rowCount * static_cast<std::int32_t>(h));
    // The pieces are already drawn, so there is no image to pass on.
    return nullptr;
}

}  // namespace Effect

/*
 * Replaces a picture by its edges, found in colour, luminance or alpha by one of three compute
 * shaders. filterVideo picks the shader from the two checks, fills the constants and dispatches
 * enough thread groups to cover the image. onEffectEvent keeps the two checks from both being on
 * after a row is edited. The resource set is shared among instances through shareResource, so
 * constants are written and dispatched inside one context scope.
 */
#include "effect/filter/EdgeFilter.h"

#include "effect/EffectEvent.h"
#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/ContextScope.h"
#include "project/UpdateSection.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}, {"onEffectEvent", true}};
constexpr OperationTable kOperations{"Effect::EdgeFilter", kRows};

// These index the edge array, both when the constructor loads the shaders and when filterVideo
// picks one.
constexpr std::size_t kColorMode = 0;
constexpr std::size_t kLuminanceMode = 1;
constexpr std::size_t kAlphaMode = 2;
// Of the edge passes: columns side by side in a group, and rows per thread, as the shaders have them.
constexpr std::uint32_t kEdgeColumns = 64;
// Must change together with the shaders: filterVideo derives its group counts from both numbers,
// and too few groups would leave part of the result unwritten.
constexpr std::uint32_t kEdgeRows = 32;

}  // namespace

static_assert(sizeof(EdgeFilter::CommonResource::Constant) == 32);

EdgeFilter::CommonResource::CommonResource()
{
    loadFilterShader(edge[kColorMode], "edgeColorShader");
    loadFilterShader(edge[kLuminanceMode], "edgeLuminanceShader");
    loadFilterShader(edge[kAlphaMode], "edgeAlphaShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

EdgeFilter::CommonResource::~CommonResource() = default;

EdgeFilter::EdgeFilter() : EffectBase(L"エッジ抽出", EffectKind::Filter, EffectMedia::Video, L"抽出")
{
    declareOperations(kOperations);
    // Without the two notifications onEffectEvent would not hear of a click, and both checks could
    // stay on.
    luminanceEdge.notifyChange = true;
    alphaEdge.notifyChange = true;
    filterObject = true;
}

EdgeFilter::~EdgeFilter() = default;

std::shared_ptr<EffectBase> EdgeFilter::create()
{
    return std::make_shared<EdgeFilter>();
}

void EdgeFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void EdgeFilter::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<EdgeFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> EdgeFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                               std::unique_ptr<Media::ResourceBuffer>&& image)
{
    requireFilterResource(common.get(), "Effect::EdgeFilter::filterVideo");
    // Both checks on (a project written elsewhere) give the luminance edges.
    const std::size_t mode = luminanceEdge.value ? kLuminanceMode : alphaEdge.value ? kAlphaMode : kColorMode;
    const Media::ColorF c = color.getColor(&context);
    // Percentages become factors: a threshold of -100 to 100 turns into -1 to 1, and a strength of
    // 1000 into 10.
    CommonResource::Constant constant{{c.r, c.g, c.b, c.a},
                                      static_cast<float>(threshold.getValue(context) * 0.01),
                                      static_cast<float>(strength.getValue(context) * 0.01),
                                      {0.0f, 0.0f}};
    auto out = std::make_unique<Media::ResourceBuffer>(image->width, image->height);
    // The class's constants are shared by every instance: written and drawn inside one scope.
    Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
    common->constantData = constant;
    // The group counts are rounded up so that a partial group at the right or bottom edge is still
    // run: 1920 x 1080 gives 30 x 34 groups, and 34 * 32 = 1088 rows cover the 1080.
    computePass(*out, common->edge[mode], common->constant0, &common->constantData, *image, nullptr,
                (image->width + kEdgeColumns - 1) / kEdgeColumns, (image->height + kEdgeRows - 1) / kEdgeRows);
    // The input can go only now, after the pass that reads it.
    image.reset();
    return out;
}

bool EdgeFilter::onEffectEvent(EffectEvent& event)
{
    if (event.kind != 1) {
        return true;
    }
    // The pointer is only compared with the addresses of the two checks, so an event for another
    // item ends here.
    const auto* written = static_cast<const EffectItem*>(event.argument.pointer);
    if (written != &luminanceEdge && written != &alphaEdge) {
        return true;
    }
    // Only the case of both on needs repair, and the check just written wins. Switching one off
    // does not switch the other on, so both may be off, which selects the colour edges.
    if (luminanceEdge.value && alphaEdge.value) {
        (written == &luminanceEdge ? alphaEdge : luminanceEdge).value = false;
    }
    // The other check may have changed without its own row being touched, so the scope is told
    // that values changed. An event can come without a scope.
    if (event.scope != nullptr) {
        event.scope->itemValuesChanged = true;
        event.scope->colorPanelChanged = true;
    }
    return true;
}

}  // namespace Effect

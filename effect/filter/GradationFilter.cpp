/*
 * Renders a two-colour gradient into a buffer of the image's size, then blends that buffer onto
 * the image, which is changed in place and handed back. filterVideo reads the items for the
 * current context, packs them into the shader constants, draws the gradient and picks one of two
 * blending passes by mode. The shader and its constant buffer sit in a CommonResource that one
 * instance builds in createResource and others take over through shareResource, so one of the two
 * has to run before filterVideo.
 */
#include "effect/filter/GradationFilter.h"

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "render/RenderVideoTargetObject.h"

#include <cmath>
#include <numbers>

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::GradationFilter", kRows, &MoveXYAnchorEffect::operationTable};

// Colour = source x destination alpha + destination x (1 - source alpha), alpha = destination's:
// the gradient lies only on what the image covers.
constexpr std::size_t kBlendAtop = 3;

// An unset colour becomes zero in all four channels, so that end of the gradient fades to nothing;
// a set one gets alpha 1. Both are valid premultiplied colours, which the atop blend needs because
// it does not multiply the source by its own alpha.
void colourOf(float (&out)[4], const EffectItemColor& item, const Render::RenderVideoTargetObject& context)
{
    if (item.unset) {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    const Media::ColorF c = item.getColor(&context);
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = 1.0f;
}

}  // namespace

// Four 16-byte registers; Direct3D takes constant buffers in multiples of 16 bytes.
static_assert(sizeof(GradationFilter::CommonResource::Constant) == 64);

GradationFilter::CommonResource::CommonResource()
{
    loadFilterShader(gradient, "gradientShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

GradationFilter::CommonResource::~CommonResource() = default;

GradationFilter::GradationFilter()
    : MoveXYAnchorEffect(L"グラデーション", EffectKind::Filter, EffectMedia::Video, L"色調整")
{
    declareOperations(kOperations);
    filterObject = true;
}

GradationFilter::~GradationFilter() = default;

std::shared_ptr<EffectBase> GradationFilter::create()
{
    return std::make_shared<GradationFilter>();
}

void GradationFilter::createResource()
{
    // Without filter resources common stays null, which filterVideo puts to requireFilterResource
    // before it draws.
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void GradationFilter::shareResource(EffectBase& prototype)
{
    // Copies the pointer, so both instances write the same constants. A prototype of another class
    // makes the reference cast throw std::bad_cast.
    common = dynamic_cast<GradationFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> GradationFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                    std::unique_ptr<Media::ResourceBuffer>&& image)
{
    requireFilterResource(common.get(), "Effect::GradationFilter::filterVideo");
    const double theta = angle.getValue(context) * std::numbers::pi / 180.0;
    CommonResource::Constant constant{};
    colourOf(constant.col0, startColor, context);
    colourOf(constant.col1, endColor, context);
    // The gradient's centre in pixels from the top left corner, negated, so adding it to a pixel
    // position makes the centre the origin. An image 200 wide with centerX 10 gives -110.
    constant.offset[0] = static_cast<float>(-(image->width / 2.0 + centerX.getValue(context)));
    constant.offset[1] = static_cast<float>(-(image->height / 2.0 + centerY.getValue(context)));
    // Unit vector of the angle: 0 degrees gives (0, -1), 90 degrees gives (1, 0).
    constant.direction[0] = static_cast<float>(std::sin(theta));
    constant.direction[1] = static_cast<float>(-std::cos(theta));
    constant.type = shape.value;
    // Shape 0 gets one pixel more: a width of 100 becomes 101 there and stays 100 for the other
    // shapes.
    constant.range = static_cast<float>(width.getValue(context) + (constant.type == 0 ? 1.0 : 0.0));
    const float s = static_cast<float>(strength.getValue(context) / 100.0);
    const std::int32_t mode = blendMode.value;

    auto gradient = std::make_unique<Media::ResourceBuffer>(image->width, image->height);
    auto& d3d = Media::Direct3DService::Get();
    Resource::ShaderResources& resources = Resource::ShaderResources::get();
    Resource::ShaderSet& set = *resources.set;
    {
        // The class's constants are shared by every instance: written and drawn inside one scope.
        Platform::Gpu::ContextScope scope(*d3d.device);
        common->constantData = constant;
        d3d.context->updateSubresource(common->constant0, &common->constantData);
        common->gradient.draw(*gradient, common->constant0, nullptr);
    }
    const auto& atop = resources.blendStates.state(kBlendAtop);
    // Mode 0 needs no look at the colours beneath, so the gradient goes straight on with the
    // strength as its opacity and no copy is made.
    if (mode == 0) {
        const float opacity[4] = {s, 0.0f, 0.0f, 0.0f};
        constantPass(*image, set.alphaShader, set.sharedConstantBuffer, opacity, *gradient, nullptr, atop);
        return std::move(image);
    }
    // The blend-mode shader reads the image it draws onto, so it reads a copy.
    std::unique_ptr<Media::ResourceBuffer> copy;
    {
        Platform::Gpu::ContextScope scope(*d3d.device);
        copy = image->clone();
    }
    // Padded to 16 bytes, one shader register; the order of the fields is what the shader reads.
    struct {
        std::int32_t mode;
        float alpha;
        float padding[2];
    } blend{mode, s, {0.0f, 0.0f}};
    constantPass(*image, set.blendShader, set.sharedConstantBuffer, &blend, *gradient, copy.get(), atop);
    return std::move(image);
}

const System::SelectList& GradationFilter::blendModeList()
{
    // Built on the first call and kept. The numbers matter: 0 selects the plain pass in
    // filterVideo, the others go to the blend shader as they are.
    static const System::SelectList list{{0, L"通常"},       {1, L"加算"},         {2, L"減算"},     {3, L"乗算"},
                                         {4, L"スクリーン"}, {5, L"オーバーレイ"}, {6, L"比較(明)"}, {7, L"比較(暗)"},
                                         {8, L"輝度"},       {9, L"色差"},         {10, L"陰影"},    {11, L"明暗"},
                                         {12, L"差分"}};
    return list;
}

const System::SelectList& GradationFilter::shapeList()
{
    static const System::SelectList list{{0, L"線形"}, {1, L"円形"}, {2, L"矩形"}, {3, L"凸形"}};
    return list;
}

}  // namespace Effect

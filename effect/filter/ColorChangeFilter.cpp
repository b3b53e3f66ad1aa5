/*
 * Recolours the part of an image that a key map selects around a source colour. filterVideo takes
 * the map from the registered chroma key effect, packs both colours as YUV into the constant block
 * and draws into a new buffer of the input's size. The shaders, the constant buffer and its CPU
 * copy sit in one CommonResource, which createResource builds and shareResource passes on by
 * shared pointer. Instances that share it overwrite the same constantData, so filterVideo refills
 * it before it draws.
 */
#include "effect/filter/ColorChangeFilter.h"

#include <algorithm>

#include "effect/DefaultEffect.h"
#include "effect/OperationTable.h"
#include "effect/filter/ChromaKeyFilter.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::ColorChangeFilter", kRows};

ChromaKeyFilter& registeredChromaKey()
{
    return getRegisteredDefault<ChromaKeyFilter>(L"クロマキー");
}

}  // namespace

ColorChangeFilter::CommonResource::CommonResource()
{
    loadFilterShader(change, "colorChangeShader");
    loadFilterShader(changeBorder, "colorChangeBorderShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

ColorChangeFilter::CommonResource::~CommonResource() = default;

ColorChangeFilter::ColorChangeFilter() : EffectBase(L"特定色域変換", EffectKind::Filter, EffectMedia::Video, L"色調整")
{
    declareOperations(kOperations);
    filterObject = true;
}

ColorChangeFilter::~ColorChangeFilter() = default;

std::shared_ptr<EffectBase> ColorChangeFilter::create()
{
    return std::make_shared<ColorChangeFilter>();
}

void ColorChangeFilter::createResource()
{
    // On this early return common stays null, and filterVideo hands that null to
    // requireFilterResource before it touches the constants.
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void ColorChangeFilter::shareResource(EffectBase& prototype)
{
    // The reference cast throws std::bad_cast when the prototype is another effect type.
    common = dynamic_cast<ColorChangeFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> ColorChangeFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                      std::unique_ptr<Media::ResourceBuffer>&& image)
{
    // Without both colours there is nothing to convert, so the input buffer itself goes back,
    // before any resource is needed.
    if (beforeColor.unset || afterColor.unset) {
        return std::move(image);
    }
    requireFilterResource(common.get(), "Effect::ColorChangeFilter::filterVideo");
    // One radius feeds the key map, the shader choice and the stored reciprocal of (2r + 1)
    // squared: r = 0 stores 1, r = 2 stores 1/25.
    const std::int32_t r = EffectItemNumber::roundToUnit(border.getValue(context));
    ChromaKeyFilter& chroma = registeredChromaKey();
    const Media::ColorF before = beforeColor.getColor(&context);
    auto map = chroma.createKeyMap(*image, before, static_cast<float>(hueRange.getValue(context)),
                                   static_cast<float>(saturationRange.getValue(context)), r, false, false);
    const Media::ColorF after = afterColor.getColor(&context);
    const Yuv a = yuvOf(after.r, after.g, after.b);
    const Yuv b = yuvOf(before.r, before.g, before.b);
    // A black before colour still divides: its luminance counts as 0.001.
    common->constantData = {a.y, a.u, a.v, std::max(b.y, 0.001f), b.u, b.v, r,
                            1.0f / static_cast<float>((2 * r + 1) * (2 * r + 1)), colorCorrect.value ? 1.0f : 0.0f,
                            {}};
    auto out = std::make_unique<Media::ResourceBuffer>(image->width, image->height);
    // The pass reads the image and the map while it writes out, so the target has to be a separate
    // buffer.
    constantPass(*out, r >= 1 ? common->changeBorder : common->change, common->constant0, &common->constantData,
                 *image, map.get());
    return out;
}

}  // namespace Effect

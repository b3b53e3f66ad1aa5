/*
 * Sharpens an image by combining it with a blurred copy of itself. The blur is borrowed from the
 * registered default blur effect, and a shader pass then merges both pictures into a new buffer.
 * The shader is held in a resource that instances share, which has to be in place before
 * filterVideo runs.
 */
#include "effect/filter/ShapeFilter.h"

#include <cstdint>

#include "effect/DefaultEffect.h"
#include "effect/OperationTable.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/FilterPass.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::ShapeFilter", kRows};

}  // namespace

ShapeFilter::CommonResource::CommonResource()
{
    loadFilterShader(sharpen, "sharpenShader");
}

ShapeFilter::CommonResource::~CommonResource() = default;

ShapeFilter::ShapeFilter() : EffectBase(L"シャープ", EffectKind::Filter, EffectMedia::Video, L"加工")
{
    declareOperations(kOperations);
    filterObject = true;
}

ShapeFilter::~ShapeFilter() = default;

std::shared_ptr<EffectBase> ShapeFilter::create()
{
    return std::make_shared<ShapeFilter>();
}

void ShapeFilter::createResource()
{
    // Leaves common unchanged when filter resources are unavailable; filterVideo checks the
    // pointer before using it.
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void ShapeFilter::shareResource(EffectBase& prototype)
{
    // The reference cast throws std::bad_cast if the prototype is of another class.
    common = dynamic_cast<ShapeFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> ShapeFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                std::unique_ptr<Media::ResourceBuffer>&& image)
{
    requireFilterResource(common.get(), "Effect::ShapeFilter::filterVideo");
    // The blur takes a whole radius and gets a clone, because the pass below still needs the sharp
    // original.
    const std::int32_t r = EffectItemNumber::roundToUnit(range.getValue(context));
    // Repeated edges: the border is neither darkened nor brightened by the outside.
    auto blurred = getRegisteredDefault<BokashiFilter>(L"ぼかし").blur(image->clone(), r, 0.0f, 2);
    auto out = std::make_unique<Media::ResourceBuffer>(image->width, image->height);
    // Percent becomes a factor: 50 gives 0.5 and 800 gives 8. Only the first of the four floats
    // carries data.
    const float level[4] = {static_cast<float>(strength.getValue(context) / 100.0), 0.0f, 0.0f, 0.0f};
    constantPass(*out, common->sharpen, Resource::ShaderResources::get().set->sharedConstantBuffer, level, *image,
                 blurred.get());
    return out;
}

}  // namespace Effect

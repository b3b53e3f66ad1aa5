/*
 * Adds three angles to the rotation in the render context's view; the image itself is not redrawn
 * and is returned as it came.
 */
#include "effect/filter/BasicAngle.h"

#include "effect/OperationTable.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::BasicAngle", kRows};

}  // namespace

BasicAngle::BasicAngle() : EffectBase(L"回転", EffectKind::Filter, EffectMedia::Video, L"基本効果")
{
    declareOperations(kOperations);
}

BasicAngle::~BasicAngle() = default;

std::shared_ptr<EffectBase> BasicAngle::create()
{
    return std::make_shared<BasicAngle>();
}

std::unique_ptr<Media::ResourceBuffer> BasicAngle::filterVideo(Render::RenderVideoTargetObject& context,
                                                               std::unique_ptr<Media::ResourceBuffer>&& image)
{
    float* r = context.view.rotation;
    // Each angle is added to what the view already holds, so filters in a row add up: Z at 30
    // twice turns by 60. The sum is not wrapped, so 350 plus 20 stays 370.
    r[0] = static_cast<float>(r[0] + x.getValue(context));
    r[1] = static_cast<float>(r[1] + y.getValue(context));
    r[2] = static_cast<float>(r[2] + z.getValue(context));
    return std::move(image);
}

}  // namespace Effect

/*
 * Draws an object's finished picture into the target with the position, zoom, transparency and
 * blend rows applied. outputVideo takes a direct pixel path when nothing would resample the image,
 * and otherwise hands over to the general drawing. getOutputView works out the adjusted view on a
 * copy, while outputVideo changes the context's own view.
 */
#include "effect/object/SimpleOutput.h"

#include "effect/OperationTable.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"outputVideo", true}, {"getOutputView", true}};
constexpr OperationTable kOperations{"Effect::SimpleOutput", kRows};

// Equal to its truncation to a 32-bit integer; values outside that range are not whole here.
bool whole(float value)
{
    // The range is tested first because converting a float outside it to an integer is undefined;
    // NaN fails the same tests. 12.5 truncates to 12 and is therefore not whole.
    return value >= -2147483648.0f && value < 2147483648.0f && value == float(std::int32_t(value));
}

// Half away from zero.
float roundedValue(const EffectItemNumber& item, const Render::RenderVideoTargetObject& context)
{
    return float(std::round(item.getValue(context)));
}

}  // namespace

SimpleOutput::SimpleOutput() : EffectBase(L"基本出力", EffectKind::Output, EffectMedia::Video)
{
    declareOperations(kOperations);
}

SimpleOutput::~SimpleOutput() = default;

Render::RenderVideoTargetObjectView SimpleOutput::getOutputView(Render::RenderVideoTargetObject& context)
{
    Render::RenderVideoTargetObjectView view = context.view;
    if (!context.positionLocked) {
        view.position[0] += roundedValue(x, context);
        view.position[1] += roundedValue(y, context);
    }
    const float s = float(zoom.getValue(context) * 0.01);
    if (s != 1.0f) {
        for (float& factor : view.scale) {
            factor *= s;
        }
    }
    // The row is a transparency in percent: 25 multiplies the alpha by 0.75.
    view.alpha *= float(1.0 - alpha.getValue(context) * 0.01);
    // Blend 0 keeps the mode already in the view; other values replace it, limited to 30.
    if (blend.value != 0) {
        view.blend = std::clamp<std::int32_t>(blend.value, 0, 30);
    }
    return view;
}

// The x and y rows need no test, since they are rounded before being added and so keep a whole
// position whole.
bool SimpleOutput::isPixelExact(const Render::RenderVideoTargetObject& context) const
{
    const Render::RenderVideoTargetObjectView& view = context.view;
    if (zoom.getValue(context) * 0.01 != 1.0) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (view.scale[i] != 1.0f || view.rotation[i] != 0.0f || !whole(view.position[i]) || !whole(view.centre[i])) {
            return false;
        }
    }
    return true;
}

void SimpleOutput::outputVideo(Render::RenderVideoTargetObject& context, Media::RenderBuffer& target,
                               std::unique_ptr<Media::ResourceBuffer>&& image)
{
    // A vertex list can be drawn without an image, so only the lack of both ends the call.
    if (!image && !context.vertexList) {
        return;
    }
    if (image && isPixelExact(context)) {
        if (!context.positionLocked) {
            context.view.position[0] += roundedValue(x, context);
            context.view.position[1] += roundedValue(y, context);
        }
        // drawPixelExact adds the layer's pixel offset itself.
        drawPixelExact(context, target, *image);
        return;
    }
    // Cleared before drawObject so that it draws without them; they stay cleared in the context
    // afterwards.
    context.view.camera.reset();
    context.view.group.reset();
    drawObject(context, target, image.get());
}

std::shared_ptr<EffectBase> SimpleOutput::create()
{
    return std::make_shared<SimpleOutput>();
}

}  // namespace Effect

/*
 * Draws an object's picture or mesh with its own placement settings. getOutputView lays this
 * effect's item values over a copy of the context's view, so repeated calls do not add them up.
 * outputVideo sends the result one of three ways: into a composite's buffer, through a pixel-exact
 * draw or through the general object draw.
 */
#include "effect/object/BasicOutput.h"

#include <algorithm>

#include "effect/OperationTable.h"
#include "effect/object/ObjectComposite.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"outputVideo", true}, {"getOutputView", true}};

}  // namespace

const OperationTable BasicOutput::operationTable{"Effect::BasicOutput", kRows, &MoveEffect::operationTable};

BasicOutput::BasicOutput(const wchar_t* name, std::uint8_t media) : MoveRotateEffect(name, EffectKind::Output, media)
{
    declareOperations(operationTable);
    positionGroup = &position;
    sizeItem = &zoom;
    rotationItem = &rotationZ;
    rotationGroup = &rotation;
}

BasicOutput::~BasicOutput() = default;

}  // namespace Effect

namespace Effect {

Render::RenderVideoTargetObjectView BasicOutput::getOutputView(Render::RenderVideoTargetObject& context)
{
    auto value = [&context](const EffectItemNumber& item) { return static_cast<float>(item.getValue(context)); };
    Render::RenderVideoTargetObjectView view = context.view;
    // A locked position skips only the shift; centre, rotation, zoom and the rest still apply.
    if (!context.positionLocked) {
        view.position[0] += value(x);
        view.position[1] += value(y);
        view.position[2] += value(z);
    }
    view.rotation[0] += value(rotationX);
    view.rotation[1] += value(rotationY);
    view.rotation[2] += value(rotationZ);
    view.centre[0] += value(centerX);
    view.centre[1] += value(centerY);
    view.centre[2] += value(centerZ);
    const float s = value(zoom) * 0.01f;
    if (s != 1.0f) {
        for (float& factor : view.scale) {
            factor *= s;
        }
    }
    // Aspect shrinks one axis and never enlarges the other: 50 halves the X scale, -50 halves the
    // Y scale, 0 leaves both.
    const float a = value(aspect);
    if (a > 0.0f) {
        view.scale[0] *= (100.0f - a) * 0.01f;
    } else if (a < 0.0f) {
        view.scale[1] *= (a + 100.0f) * 0.01f;
    }
    // Transparencies multiply: a view alpha of 0.5 with 50 here gives 0.25.
    view.alpha *= 1.0f - value(alpha) * 0.01f;
    // Mode 0 keeps the blend the view already carries.
    if (blend.value != 0) {
        view.blend = std::clamp<std::int32_t>(blend.value, 0, 30);
    }
    return view;
}

void BasicOutput::outputVideo(Render::RenderVideoTargetObject& context, Media::RenderBuffer& target,
                              std::unique_ptr<Media::ResourceBuffer>&& image)
{
    // A coloured vertex list (an untextured model mesh) is drawn without a picture.
    if (!image && !context.vertexList) {
        return;
    }
    // Only the first effect in the composite's list is looked at; if it is not an ObjectComposite,
    // drawing goes on to target.
    if (context.view.composite && !context.view.composite->effects.list.empty()) {
        if (auto* composite = dynamic_cast<ObjectComposite*>(context.view.composite->effects.list.front().get())) {
            Render::RenderVideoTargetObjectView view = context.getOutputView();
            // An untextured mesh has no picture size; the composite then keeps its own.
            Media::ResourceBuffer& picture =
                composite->getCompositeBuffer(view, image ? image->width : 0, image ? image->height : 0);
            // Modes outside 0 to 19 fall back to 0 when drawing into the composite's picture.
            if (view.blend >= 20 || view.blend < 0) {
                view.blend = 0;
            }
            drawToResource(view, picture, image.get(), context.vertexList.get());
            return;
        }
    }
    // drawPixelExact needs a real picture, so a mesh without one takes the general path even when
    // pixelExact is set.
    if (context.pixelExact && image) {
        drawPixelExact(context, target, *image);
    } else {
        drawObject(context, target, image.get());
    }
}

}  // namespace Effect

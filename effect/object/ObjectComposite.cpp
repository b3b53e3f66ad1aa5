#include "effect/object/ObjectComposite.h"

#include "effect/OperationTable.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"inputVideo", false}, {"getLayerRange", true}};
constexpr OperationTable kOperations{"Effect::ObjectComposite", kRows};

}  // namespace

ObjectComposite::ObjectComposite()
    : EffectBase(L"画像合成(オブジェクト)", EffectKind::Input, EffectMedia::Video, L"オブジェクト制御")
{
    declareOperations(kOperations);
}

ObjectComposite::~ObjectComposite() = default;

EffectItemLayerRange& ObjectComposite::getLayerRange()
{
    return layerRange;
}

Media::ResourceBuffer& ObjectComposite::getCompositeBuffer(Render::RenderVideoTargetObject& context)
{
    if (!compositeBuffer) {
        std::uint32_t width = 1;
        std::uint32_t height = 1;
        if (context.view.target != nullptr) {
            width = context.view.target->width;
            height = context.view.target->height;
        } else if (context.scene != nullptr) {
            width = static_cast<std::uint32_t>(context.scene->width);
            height = static_cast<std::uint32_t>(context.scene->height);
        }
        compositeBuffer = std::make_unique<Media::ResourceBuffer>(width, height);
        const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        compositeBuffer->clear(transparent);
    }
    return *compositeBuffer;
}

std::shared_ptr<EffectBase> ObjectComposite::create()
{
    return std::make_shared<ObjectComposite>();
}

}  // namespace Effect

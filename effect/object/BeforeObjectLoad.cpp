#include "effect/object/BeforeObjectLoad.h"

#include "effect/OperationTable.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"inputVideo", true}};
constexpr OperationTable kOperations{"Effect::BeforeObjectLoad", kRows};

}  // namespace

BeforeObjectLoad::BeforeObjectLoad() : EffectBase(L"直前オブジェクト", EffectKind::Input, EffectMedia::Video)
{
    declareOperations(kOperations);
}

BeforeObjectLoad::~BeforeObjectLoad() = default;

std::unique_ptr<Media::ResourceBuffer> BeforeObjectLoad::inputVideo(Render::RenderVideoTargetObject& context)
{
    return context.takeBeforeImage();
}

std::shared_ptr<EffectBase> BeforeObjectLoad::create()
{
    return std::make_shared<BeforeObjectLoad>();
}

}  // namespace Effect

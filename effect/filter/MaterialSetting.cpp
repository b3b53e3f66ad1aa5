/*
 * Passes the image through untouched and only records a glossiness in the render context, so it
 * needs no shader or shared resource.
 */
#include "effect/filter/MaterialSetting.h"

#include "effect/OperationTable.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::MaterialSetting", kRows};

}  // namespace

MaterialSetting::MaterialSetting()
    : EffectBase(L"材質設定(カメラ制御)", EffectKind::Filter, EffectMedia::Video, L"カメラ制御")
{
    declareOperations(kOperations);
}

MaterialSetting::~MaterialSetting() = default;

std::unique_ptr<Media::ResourceBuffer> MaterialSetting::filterVideo(Render::RenderVideoTargetObject& context,
                                                          std::unique_ptr<Media::ResourceBuffer>&& image)
{
    // The percentage becomes a fraction, 70 giving 0.7. It is assigned, not accumulated, so a
    // later instance run on the same context replaces the value.
    context.view.glossiness = static_cast<float>(gloss.getValue(context) * 0.01);
    return std::move(image);
}

std::shared_ptr<EffectBase> MaterialSetting::create()
{
    return std::make_shared<MaterialSetting>();
}

}  // namespace Effect

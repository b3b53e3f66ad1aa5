#include "effect/filter/MaterialSetting.h"

#include "effect/NotBuilt.h"

namespace Effect {

MaterialSetting::MaterialSetting()
    : EffectBase(L"材質設定(カメラ制御)", EffectKind::Filter, EffectMedia::Video, L"カメラ制御")
{
}

MaterialSetting::~MaterialSetting() = default;

std::shared_ptr<EffectBase> MaterialSetting::create()
{
    return std::make_shared<MaterialSetting>();
}

std::unique_ptr<Media::ResourceBuffer> MaterialSetting::filterVideo(Render::RenderVideoTargetObject&,
                                                                    std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::MaterialSetting::filterVideo");
}

}  // namespace Effect

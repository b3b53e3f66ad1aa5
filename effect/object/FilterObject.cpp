#include "effect/object/FilterObject.h"

#include "effect/EffectDefine.h"
#include "effect/NotBuilt.h"

namespace Effect {

FilterObject::FilterObject()
    : EffectBase(L"フィルタオブジェクト", EffectKind::Control, EffectMedia::VideoAudio)
{
    filterObject = true;
}

FilterObject::~FilterObject() = default;

void FilterObject::preInputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::FilterObject::preInputVideo");
}

void FilterObject::anchorPass(Render::RenderVideoTargetObject&, std::int32_t, std::int32_t)
{
    notBuilt("Effect::FilterObject::anchorPass");
}

Render::RenderVideoTargetObjectView FilterObject::getOutputView(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::FilterObject::getOutputView");
}

void FilterObject::controlVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::FilterObject::controlVideo");
}

void FilterObject::preInputAudio(Render::RenderAudioTargetObject&)
{
    notBuilt("Effect::FilterObject::preInputAudio");
}

void FilterObject::controlAudio(Render::RenderAudioTargetObject&)
{
    notBuilt("Effect::FilterObject::controlAudio");
}

void FilterObject::onRegister(EffectDefine& define)
{
    define.hiddenFromMenus = true;
}

std::shared_ptr<EffectBase> FilterObject::create()
{
    return std::make_shared<FilterObject>();
}

}  // namespace Effect

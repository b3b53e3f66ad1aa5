/*
 * Runs an animation script as a video filter, giving the incoming image to the base class's script
 * run and returning what the script hands back.
 */
#include "effect/script/ScriptFilter.h"

#include "media/ResourceBuffer.h"

namespace Effect {

ScriptFilter::ScriptFilter(const std::wstring& name) : ScriptFilter(std::make_shared<ScriptResource>(name))
{
}

ScriptFilter::ScriptFilter(std::shared_ptr<ScriptResource> shared)
    : ScriptEffectDropFile(std::move(shared), EffectKind::Filter, EffectMedia::Video, L"アニメーション効果")
{
}

ScriptFilter::~ScriptFilter() = default;

std::shared_ptr<EffectBase> ScriptFilter::create()
{
    // The new instance shares the resource, so both use the same text, engine and item templates.
    return std::make_shared<ScriptFilter>(resource);
}

std::unique_ptr<Media::ResourceBuffer> ScriptFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                 std::unique_ptr<Media::ResourceBuffer>&& image)
{
    return runResourceScript(context, std::move(image), "Effect::ScriptFilter::filterVideo");
}

}  // namespace Effect

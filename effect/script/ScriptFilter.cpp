#include "effect/script/ScriptFilter.h"

#include <stdexcept>

#include "core/Log.h"
#include "effect/EffectHooks.h"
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
    return std::make_shared<ScriptFilter>(resource);
}

std::unique_ptr<Media::ResourceBuffer> ScriptFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                 std::unique_ptr<Media::ResourceBuffer>&& image)
{
    try {
        const auto& run = effectHooks().runEffectScript;
        if (!run) {
            throw std::runtime_error("no script engine");
        }
        // The resource is shared, so a reload reaches every copy at its next run.
        const std::shared_ptr<ScriptResource> shared = resource;
        return run(*this, context, std::move(image), shared->text);
    } catch (const std::exception& e) {
        System::Log::warn("Effect::ScriptFilter::filterVideo", "script exception: %s", e.what());
        image.reset();
        return nullptr;
    }
}

}  // namespace Effect

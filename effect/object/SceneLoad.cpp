#include "effect/object/SceneLoad.h"

#include "effect/NotBuilt.h"
#include "project/Scene.h"

namespace Effect {

SceneLoad::SceneLoad() : EffectBase(L"シーン", EffectKind::Input, EffectMedia::VideoAudio)
{
    scene.notifyChange = true;
    initialize(1, position, speed, nullptr, &loop);
}

SceneLoad::~SceneLoad() = default;

std::unique_ptr<Media::ResourceBuffer> SceneLoad::inputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::SceneLoad::inputVideo");
}

void SceneLoad::preInputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::SceneLoad::preInputVideo");
}

std::unique_ptr<Media::AudioBuffer> SceneLoad::inputAudio(Render::RenderAudioTargetObject&)
{
    notBuilt("Effect::SceneLoad::inputAudio");
}

void SceneLoad::preInputAudio(Render::RenderAudioTargetObject&)
{
    notBuilt("Effect::SceneLoad::preInputAudio");
}

std::wstring SceneLoad::getDisplayName()
{
    notBuilt("Effect::SceneLoad::getDisplayName");
}

std::int32_t SceneLoad::getAudioTrackInfo(std::int32_t query)
{
    // A scene always has sound, and it is never split into tracks.
    return query == 0 ? 1 : 0;
}

std::uint32_t SceneLoad::getSourceSize()
{
    notBuilt("Effect::SceneLoad::getSourceSize");
}

InputMovieEffect* SceneLoad::getInputMovieEffect()
{
    return this;
}

bool SceneLoad::usesReferenceScene(Edit::Scene& other)
{
    // Scene 0 here chooses no scene.
    return scene.value != 0 && other.id == scene.value;
}

bool SceneLoad::getReferenceSceneTime(Edit::Scene&, std::int32_t, double&)
{
    notBuilt("Effect::SceneLoad::getReferenceSceneTime");
}

std::int32_t SceneLoad::getReferenceSceneIndex()
{
    return scene.value;
}

bool SceneLoad::onEffectEvent(EffectEvent&)
{
    notBuilt("Effect::SceneLoad::onEffectEvent");
}

void SceneLoad::setupEffectSetting(Component::EffectSetting&)
{
    notBuilt("Effect::SceneLoad::setupEffectSetting");
}

bool SceneLoad::updateMediaInfo()
{
    notBuilt("Effect::SceneLoad::updateMediaInfo");
}

std::shared_ptr<EffectBase> SceneLoad::create()
{
    return std::make_shared<SceneLoad>();
}

}  // namespace Effect

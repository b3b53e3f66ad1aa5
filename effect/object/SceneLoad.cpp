#include "effect/object/SceneLoad.h"

#include "effect/OperationTable.h"
#include "project/Scene.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"inputVideo", false}, {"preInputVideo", false}, {"inputAudio", false}, {"preInputAudio", false},
    {"getDisplayName", false}, {"getAudioTrackInfo", true}, {"getSourceSize", false}, {"getInputMovieEffect", true},
    {"usesReferenceScene", true}, {"getReferenceSceneTime", false}, {"getReferenceSceneIndex", true},
    {"onEffectEvent", false}, {"setupEffectSetting", false}, {"updateMediaInfo", false}
};
constexpr OperationTable kOperations{"Effect::SceneLoad", kRows, &InputMovieEffect::operationTable};

}  // namespace

SceneLoad::SceneLoad() : EffectBase(L"シーン", EffectKind::Input, EffectMedia::VideoAudio)
{
    declareOperations(kOperations);
    scene.notifyChange = true;
    initialize(1, position, speed, nullptr, &loop);
}

SceneLoad::~SceneLoad() = default;

std::int32_t SceneLoad::getAudioTrackInfo(std::int32_t query)
{
    // A scene always has sound, and it is never split into tracks.
    return query == 0 ? 1 : 0;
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

std::int32_t SceneLoad::getReferenceSceneIndex()
{
    return scene.value;
}

std::shared_ptr<EffectBase> SceneLoad::create()
{
    return std::make_shared<SceneLoad>();
}

}  // namespace Effect

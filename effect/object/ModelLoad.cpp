#include "effect/object/ModelLoad.h"

#include "core/FileName.h"
#include "effect/NotBuilt.h"
#include "effect/object/InputMovieEffect.h"

namespace Effect {

ModelLoad::ModelLoad() : EffectBase(L"モデルファイル", EffectKind::Input, EffectMedia::Video) {}

ModelLoad::~ModelLoad() = default;

std::unique_ptr<Media::ResourceBuffer> ModelLoad::inputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::ModelLoad::inputVideo");
}

void ModelLoad::preInputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::ModelLoad::preInputVideo");
}

std::wstring ModelLoad::getDisplayName()
{
    return InputMovieEffect::getFileDisplayName(*this, file.path);
}

bool ModelLoad::onEffectEvent(EffectEvent&)
{
    notBuilt("Effect::ModelLoad::onEffectEvent");
}

bool ModelLoad::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    return !paths.empty() && System::FileName::getExtension(paths.front()) == L"obj";
}

void ModelLoad::setupEffectSetting(Component::EffectSetting&)
{
    notBuilt("Effect::ModelLoad::setupEffectSetting");
}

std::shared_ptr<EffectBase> ModelLoad::create()
{
    return std::make_shared<ModelLoad>();
}

}  // namespace Effect

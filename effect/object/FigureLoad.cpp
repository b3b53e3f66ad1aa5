#include "effect/object/FigureLoad.h"

#include "core/FileName.h"
#include "effect/NotBuilt.h"

namespace Effect {

FigureLoad::FigureLoad() : EffectBase(L"図形", EffectKind::Input, EffectMedia::Video) {}

FigureLoad::~FigureLoad() = default;

std::unique_ptr<Media::ResourceBuffer> FigureLoad::inputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::FigureLoad::inputVideo");
}

std::wstring FigureLoad::getDisplayName()
{
    return figure.getName();
}

bool FigureLoad::onEffectEvent(EffectEvent&)
{
    notBuilt("Effect::FigureLoad::onEffectEvent");
}

bool FigureLoad::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    return !paths.empty() && System::FileName::getExtension(paths.front()) == L"svg";
}

std::shared_ptr<EffectBase> FigureLoad::create()
{
    return std::make_shared<FigureLoad>();
}

}  // namespace Effect

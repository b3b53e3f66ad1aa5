#include "effect/filter/FrameLineFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

FrameLineFilter::FrameLineFilter() : EffectBase(L"枠線", EffectKind::Filter, EffectMedia::Video, L"装飾") {}

FrameLineFilter::~FrameLineFilter() = default;

std::shared_ptr<EffectBase> FrameLineFilter::create()
{
    return std::make_shared<FrameLineFilter>();
}

void FrameLineFilter::preInputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::FrameLineFilter::preInputVideo");
}

std::unique_ptr<Media::ResourceBuffer> FrameLineFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                    std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::FrameLineFilter::filterVideo");
}

bool FrameLineFilter::usesReferenceScene(Edit::Scene&)
{
    notBuilt("Effect::FrameLineFilter::usesReferenceScene");
}

bool FrameLineFilter::getReferenceSceneTime(Edit::Scene&, std::int32_t, double&)
{
    notBuilt("Effect::FrameLineFilter::getReferenceSceneTime");
}

std::int32_t FrameLineFilter::getReferenceSceneIndex()
{
    notBuilt("Effect::FrameLineFilter::getReferenceSceneIndex");
}

bool FrameLineFilter::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>&)
{
    notBuilt("Effect::FrameLineFilter::acceptsFileExtension");
}

}  // namespace Effect

#include "effect/filter/FlashFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

FlashFilter::FlashFilter() : EffectBase(L"閃光", EffectKind::Filter, EffectMedia::Video, L"光効果")
{
    filterObject = true;
}

FlashFilter::~FlashFilter() = default;

std::shared_ptr<EffectBase> FlashFilter::create()
{
    return std::make_shared<FlashFilter>();
}

std::unique_ptr<Media::ResourceBuffer> FlashFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::FlashFilter::filterVideo");
}

const System::SelectList& FlashFilter::compositeModeList()
{
    static const System::SelectList list{{0, L"前方に合成"}, {1, L"後方に合成"}, {2, L"光成分のみ"}};
    return list;
}

}  // namespace Effect

#include "effect/filter/DeinterlaceFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

DeinterlaceFilter::DeinterlaceFilter()
    : EffectBase(L"インターレース解除", EffectKind::Filter, EffectMedia::Video, L"加工")
{
    filterObject = true;
}

DeinterlaceFilter::~DeinterlaceFilter() = default;

std::shared_ptr<EffectBase> DeinterlaceFilter::create()
{
    return std::make_shared<DeinterlaceFilter>();
}

std::unique_ptr<Media::ResourceBuffer> DeinterlaceFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                      std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::DeinterlaceFilter::filterVideo");
}

const System::SelectList& DeinterlaceFilter::methodList()
{
    static const System::SelectList list{{0, L"奇数"}, {1, L"偶数"}, {2, L"二重化"}};
    return list;
}

}  // namespace Effect

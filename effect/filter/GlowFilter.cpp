#include "effect/filter/GlowFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

GlowFilter::GlowFilter() : EffectBase(L"グロー", EffectKind::Filter, EffectMedia::Video, L"光効果")
{
    filterObject = true;
}

GlowFilter::~GlowFilter() = default;

std::shared_ptr<EffectBase> GlowFilter::create()
{
    return std::make_shared<GlowFilter>();
}

std::unique_ptr<Media::ResourceBuffer> GlowFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                               std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::GlowFilter::filterVideo");
}

const System::SelectList& GlowFilter::shapeList()
{
    static const System::SelectList list{{0, L"通常"},        {1, L"クロス(4本)"},  {2, L"クロス(6本)"},
                                         {3, L"クロス(8本)"}, {4, L"クロス(10本)"}, {5, L"クロス(12本)"},
                                         {6, L"ライン"}};
    return list;
}

}  // namespace Effect

#include "effect/filter/GlowFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::GlowFilter", kRows};

}  // namespace

GlowFilter::GlowFilter() : EffectBase(L"グロー", EffectKind::Filter, EffectMedia::Video, L"光効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

GlowFilter::~GlowFilter() = default;

std::shared_ptr<EffectBase> GlowFilter::create()
{
    return std::make_shared<GlowFilter>();
}

const System::SelectList& GlowFilter::shapeList()
{
    static const System::SelectList list{{0, L"通常"},        {1, L"クロス(4本)"},  {2, L"クロス(6本)"},
                                         {3, L"クロス(8本)"}, {4, L"クロス(10本)"}, {5, L"クロス(12本)"},
                                         {6, L"ライン"}};
    return list;
}

}  // namespace Effect

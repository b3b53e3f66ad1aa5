#include "effect/filter/ColorShiftFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::ColorShiftFilter", kRows};

}  // namespace

ColorShiftFilter::ColorShiftFilter() : EffectBase(L"色ずれ", EffectKind::Filter, EffectMedia::Video, L"光効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

ColorShiftFilter::~ColorShiftFilter() = default;

std::shared_ptr<EffectBase> ColorShiftFilter::create()
{
    return std::make_shared<ColorShiftFilter>();
}

const System::SelectList& ColorShiftFilter::shiftKindList()
{
    static const System::SelectList list{{0, L"赤緑A"}, {1, L"赤青A"}, {2, L"緑青A"},
                                         {3, L"赤緑B"}, {4, L"赤青B"}, {5, L"緑青B"}};
    return list;
}

}  // namespace Effect

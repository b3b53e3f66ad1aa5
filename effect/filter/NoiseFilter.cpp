#include "effect/filter/NoiseFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::NoiseFilter", kRows};

}  // namespace

NoiseFilter::NoiseFilter() : EffectBase(L"ノイズ", EffectKind::Filter, EffectMedia::Video, L"加工")
{
    declareOperations(kOperations);
    filterObject = true;
}

NoiseFilter::~NoiseFilter() = default;

std::shared_ptr<EffectBase> NoiseFilter::create()
{
    return std::make_shared<NoiseFilter>();
}

const System::SelectList& NoiseFilter::compositeModeList()
{
    static const System::SelectList list{{0, L"アルファ値と乗算"}, {1, L"明るさと乗算"}};
    return list;
}

const System::SelectList& NoiseFilter::noiseTypeList()
{
    static const System::SelectList list{{0, L"Type1"}, {1, L"Type2"}, {2, L"Type3"},
                                         {3, L"Type4"}, {4, L"Type5"}, {5, L"Type6"}};
    return list;
}

}  // namespace Effect

#include "effect/filter/LuminanceKeyFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::LuminanceKeyFilter", kRows};

}  // namespace

LuminanceKeyFilter::LuminanceKeyFilter()
    : EffectBase(L"ルミナンスキー", EffectKind::Filter, EffectMedia::Video, L"抽出")
{
    declareOperations(kOperations);
}

LuminanceKeyFilter::~LuminanceKeyFilter() = default;

std::shared_ptr<EffectBase> LuminanceKeyFilter::create()
{
    return std::make_shared<LuminanceKeyFilter>();
}

const System::SelectList& LuminanceKeyFilter::modeList()
{
    static const System::SelectList list{{0, L"暗い部分を透過"}, {1, L"明るい部分を透過"},
                                         {2, L"明暗部分を透過"}, {3, L"明暗部分を透過(補間無し)"},
                                         {4, L"基準部分を透過"}, {5, L"基準部分を透過(補間無し)"}};
    return list;
}

}  // namespace Effect

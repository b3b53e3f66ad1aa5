#include "effect/filter/FlashFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::FlashFilter", kRows};

}  // namespace

FlashFilter::FlashFilter() : EffectBase(L"閃光", EffectKind::Filter, EffectMedia::Video, L"光効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

FlashFilter::~FlashFilter() = default;

std::shared_ptr<EffectBase> FlashFilter::create()
{
    return std::make_shared<FlashFilter>();
}

const System::SelectList& FlashFilter::compositeModeList()
{
    static const System::SelectList list{{0, L"前方に合成"}, {1, L"後方に合成"}, {2, L"光成分のみ"}};
    return list;
}

}  // namespace Effect

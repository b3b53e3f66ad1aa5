#include "effect/filter/DeinterlaceFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::DeinterlaceFilter", kRows};

}  // namespace

DeinterlaceFilter::DeinterlaceFilter()
    : EffectBase(L"インターレース解除", EffectKind::Filter, EffectMedia::Video, L"加工")
{
    declareOperations(kOperations);
    filterObject = true;
}

DeinterlaceFilter::~DeinterlaceFilter() = default;

std::shared_ptr<EffectBase> DeinterlaceFilter::create()
{
    return std::make_shared<DeinterlaceFilter>();
}

const System::SelectList& DeinterlaceFilter::methodList()
{
    static const System::SelectList list{{0, L"奇数"}, {1, L"偶数"}, {2, L"二重化"}};
    return list;
}

}  // namespace Effect

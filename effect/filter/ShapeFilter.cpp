#include "effect/filter/ShapeFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::ShapeFilter", kRows};

}  // namespace

ShapeFilter::ShapeFilter() : EffectBase(L"シャープ", EffectKind::Filter, EffectMedia::Video, L"加工")
{
    declareOperations(kOperations);
    filterObject = true;
}

ShapeFilter::~ShapeFilter() = default;

std::shared_ptr<EffectBase> ShapeFilter::create()
{
    return std::make_shared<ShapeFilter>();
}

}  // namespace Effect

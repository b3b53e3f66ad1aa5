#include "effect/filter/ShapeFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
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

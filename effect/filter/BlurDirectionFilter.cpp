#include "effect/filter/BlurDirectionFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}, {"directionBlur", false}};
constexpr OperationTable kOperations{"Effect::BlurDirectionFilter", kRows};

}  // namespace

BlurDirectionFilter::BlurDirectionFilter()
    : EffectBase(L"方向ブラー", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    declareOperations(kOperations);
    filterObject = true;
}

BlurDirectionFilter::~BlurDirectionFilter() = default;

std::shared_ptr<EffectBase> BlurDirectionFilter::create()
{
    return std::make_shared<BlurDirectionFilter>();
}

std::unique_ptr<Media::ResourceBuffer> BlurDirectionFilter::directionBlur(const Media::ResourceBuffer&, float, float,
                                                                          float, bool)
{
    kOperations.raise("directionBlur");
}

}  // namespace Effect

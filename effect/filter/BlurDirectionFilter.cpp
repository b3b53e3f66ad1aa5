#include "effect/filter/BlurDirectionFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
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

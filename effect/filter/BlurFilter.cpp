#include "effect/filter/BlurFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}, {"radialBlur", false}};
constexpr OperationTable kOperations{"Effect::BlurFilter", kRows};

}  // namespace

BlurFilter::BlurFilter() : EffectBase(L"放射ブラー", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    declareOperations(kOperations);
    filterObject = true;
}

BlurFilter::~BlurFilter() = default;

std::shared_ptr<EffectBase> BlurFilter::create()
{
    return std::make_shared<BlurFilter>();
}

std::unique_ptr<Media::ResourceBuffer> BlurFilter::radialBlur(const Media::ResourceBuffer&, float&, float&, float,
                                                              float, float, bool)
{
    kOperations.raise("radialBlur");
}

}  // namespace Effect

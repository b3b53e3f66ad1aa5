#include "effect/filter/BokashiFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}, {"blur", false}, {"boxBlur", false}};
constexpr OperationTable kOperations{"Effect::BokashiFilter", kRows};

}  // namespace

BokashiFilter::BokashiFilter() : EffectBase(L"ぼかし", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    declareOperations(kOperations);
    filterObject = true;
}

BokashiFilter::~BokashiFilter() = default;

std::shared_ptr<EffectBase> BokashiFilter::create()
{
    return std::make_shared<BokashiFilter>();
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::blur(std::unique_ptr<Media::ResourceBuffer>&&, std::int32_t,
                                                           float, std::int32_t)
{
    kOperations.raise("blur");
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::boxBlur(std::unique_ptr<Media::ResourceBuffer>&&, std::int32_t,
                                                              std::int32_t)
{
    kOperations.raise("boxBlur");
}

}  // namespace Effect

#include "effect/filter/ChromaKeyFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}, {"createKeyMap", false}};
constexpr OperationTable kOperations{"Effect::ChromaKeyFilter", kRows};

}  // namespace

ChromaKeyFilter::ChromaKeyFilter() : EffectBase(L"クロマキー", EffectKind::Filter, EffectMedia::Video, L"抽出")
{
    declareOperations(kOperations);
}

ChromaKeyFilter::~ChromaKeyFilter() = default;

std::shared_ptr<EffectBase> ChromaKeyFilter::create()
{
    return std::make_shared<ChromaKeyFilter>();
}

std::unique_ptr<Media::ResourceBuffer> ChromaKeyFilter::createKeyMap(const Media::ResourceBuffer&, const Media::ColorF&,
                                                                     float, float, std::int32_t, bool, bool)
{
    kOperations.raise("createKeyMap");
}

}  // namespace Effect

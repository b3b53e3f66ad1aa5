#include "effect/filter/ImageLoop.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::ImageLoop", kRows};

}  // namespace

ImageLoop::ImageLoop() : EffectBase(L"画像ループ", EffectKind::Filter, EffectMedia::Video, L"配置")
{
    declareOperations(kOperations);
}

ImageLoop::~ImageLoop() = default;

std::shared_ptr<EffectBase> ImageLoop::create()
{
    return std::make_shared<ImageLoop>();
}

}  // namespace Effect

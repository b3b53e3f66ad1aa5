#include "effect/filter/ImageLoop.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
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

#include "effect/filter/ScriptEdit.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::ScriptEdit", kRows};

}  // namespace

ScriptEdit::ScriptEdit()
    : ScriptEffect(L"スクリプト制御", EffectKind::Filter, EffectMedia::Video, L"アニメーション効果")
{
    declareOperations(kOperations);
}

ScriptEdit::~ScriptEdit() = default;

std::shared_ptr<EffectBase> ScriptEdit::create()
{
    return std::make_shared<ScriptEdit>();
}

}  // namespace Effect

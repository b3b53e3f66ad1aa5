#include "effect/object/FilterObject.h"

#include "effect/EffectDefine.h"
#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", false}, {"anchorPass", false}, {"getOutputView", false}, {"controlVideo", false},
    {"preInputAudio", false}, {"controlAudio", false}
};
constexpr OperationTable kOperations{"Effect::FilterObject", kRows};

}  // namespace

FilterObject::FilterObject()
    : EffectBase(L"フィルタオブジェクト", EffectKind::Control, EffectMedia::VideoAudio)
{
    declareOperations(kOperations);
    filterObject = true;
}

FilterObject::~FilterObject() = default;

void FilterObject::onRegister(EffectDefine& define)
{
    define.hiddenFromMenus = true;
}

std::shared_ptr<EffectBase> FilterObject::create()
{
    return std::make_shared<FilterObject>();
}

}  // namespace Effect

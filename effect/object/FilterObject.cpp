#include "effect/object/FilterObject.h"

#include "effect/EffectDefine.h"
#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", false}, {"anchorPass", false}, {"getOutputView", false}, {"controlVideo", false},
    {"preInputAudio", false}, {"controlAudio", false}, {"onRegister", true}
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

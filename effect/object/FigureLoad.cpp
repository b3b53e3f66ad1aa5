#include "effect/object/FigureLoad.h"

#include "core/FileName.h"
#include "effect/LayerDropFileRegistration.h"
#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"inputVideo", false}, {"getDisplayName", true}, {"onEffectEvent", false}, {"acceptsFileExtension", true}
};
constexpr OperationTable kOperations{"Effect::FigureLoad", kRows};

}  // namespace

FigureLoad::FigureLoad() : EffectBase(L"図形", EffectKind::Input, EffectMedia::Video)
{
    declareOperations(kOperations);
}

FigureLoad::~FigureLoad() = default;

std::wstring FigureLoad::getDisplayName()
{
    return figure.getName();
}

bool FigureLoad::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    return !paths.empty() && System::FileName::getExtension(paths.front()) == L"svg";
}

std::shared_ptr<EffectBase> FigureLoad::create()
{
    return std::make_shared<FigureLoad>();
}

void FigureLoad::createResource()
{
    registerLayerDropFile(L"図形オブジェクト", *this, figure.filter);
}

}  // namespace Effect

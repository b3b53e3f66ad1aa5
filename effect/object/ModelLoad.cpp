#include "effect/object/ModelLoad.h"

#include "core/FileName.h"
#include "effect/LayerDropFileRegistration.h"
#include "effect/OperationTable.h"
#include "effect/object/InputMovieEffect.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"inputVideo", false}, {"preInputVideo", false}, {"getDisplayName", true}, {"onEffectEvent", false},
    {"acceptsFileExtension", true}, {"setupEffectSetting", false}
};
constexpr OperationTable kOperations{"Effect::ModelLoad", kRows};

}  // namespace

ModelLoad::ModelLoad() : EffectBase(L"モデルファイル", EffectKind::Input, EffectMedia::Video)
{
    declareOperations(kOperations);
}

ModelLoad::~ModelLoad() = default;

std::wstring ModelLoad::getDisplayName()
{
    return InputMovieEffect::getFileDisplayName(*this, file.path);
}

bool ModelLoad::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    return !paths.empty() && System::FileName::getExtension(paths.front()) == L"obj";
}

std::shared_ptr<EffectBase> ModelLoad::create()
{
    return std::make_shared<ModelLoad>();
}

void ModelLoad::createResource()
{
    registerLayerDropFile(L"モデルオブジェクト", *this, file.filter);
}

}  // namespace Effect

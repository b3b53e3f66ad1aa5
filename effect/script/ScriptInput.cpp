/*
 * Runs a custom-object script as a video input, with instances from create() sharing one script
 * resource.
 */
#include "effect/script/ScriptInput.h"

#include "media/ResourceBuffer.h"

namespace Effect {

namespace {

constexpr OperationTable::Row kRows[] = {{"inputVideo", true}};
// Links to the base's table, so the rows of ScriptEffect stay reachable from this one.
constexpr OperationTable kOperations{"Effect::ScriptInput", kRows, &ScriptEffect::operationTable};

}  // namespace

ScriptInput::ScriptInput(const std::wstring& name) : ScriptInput(std::make_shared<ScriptResource>(name))
{
}

ScriptInput::ScriptInput(std::shared_ptr<ScriptResource> shared)
    : ScriptEffectDropFile(std::move(shared), EffectKind::Input, EffectMedia::Video, L"カスタムオブジェクト")
{
    declareOperations(kOperations);
}

ScriptInput::~ScriptInput() = default;

std::shared_ptr<EffectBase> ScriptInput::create()
{
    return std::make_shared<ScriptInput>(resource);
}

std::unique_ptr<Media::ResourceBuffer> ScriptInput::inputVideo(Render::RenderVideoTargetObject& context)
{
    // An input has no earlier image, so the script starts from null.
    return runResourceScript(context, nullptr, "Effect::ScriptInput::inputVideo");
}

}  // namespace Effect

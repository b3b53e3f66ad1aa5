/*
 * Runs a user-typed script as a video filter. The script text is converted to UTF-8 and handed,
 * with the image, to a hook installed elsewhere, so this class has no engine of its own. Failures
 * reported as standard exceptions end in a warning and a null image.
 */
#include "effect/filter/ScriptEdit.h"

#include "core/Log.h"
#include "core/Text.h"
#include "effect/EffectHooks.h"
#include "effect/OperationTable.h"
#include "media/ResourceBuffer.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::ScriptEdit", kRows, &ScriptEffect::operationTable};

}  // namespace

ScriptEdit::ScriptEdit()
    : ScriptEffect(L"スクリプト制御", EffectKind::Filter, EffectMedia::Video, L"アニメーション効果")
{
    declareOperations(kOperations);
    runsProjectText = true;
}

ScriptEdit::~ScriptEdit() = default;

std::shared_ptr<EffectBase> ScriptEdit::create()
{
    return std::make_shared<ScriptEdit>();
}

void ScriptEdit::createResource()
{
    // The old resource supplies the name, so it must exist before this call.
    resource = std::make_shared<ScriptResource>(resource->name);
    if (const auto& engine = effectHooks().defaultScriptEngine) {
        resource->engine = engine();
    }
}

void ScriptEdit::shareResource(EffectBase& prototype)
{
    // A prototype of another class leaves the current resource in place.
    if (auto* edit = dynamic_cast<ScriptEdit*>(&prototype)) {
        resource = edit->resource;
    }
}

std::unique_ptr<Media::ResourceBuffer> ScriptEdit::filterVideo(Render::RenderVideoTargetObject& context,
                                                               std::unique_ptr<Media::ResourceBuffer>&& image)
{
    try {
        const auto& run = effectHooks().runEffectScript;
        // The throw lands in the catch below, so a missing hook ends just like a failing script.
        if (!run) {
            throw std::runtime_error("no script engine");
        }
        return run(*this, context, std::move(image), System::wideToUtf8(script.text));
    } catch (const std::exception& e) {
        System::Log::warn("Effect::ScriptEdit::filterVideo", "script exception: %s", e.what());
        // Releases the caller's buffer if the hook has not already taken it.
        image.reset();
        return nullptr;
    }
}

}  // namespace Effect

/*
 * Runs a scene-change script over the time span of its object. preInputVideo requests the picture
 * from before the change, and controlVideo later finds it in the same context, works out the
 * progress and passes both to the script hook. The script text lives in a ScriptResource shared by
 * all copies made through create.
 */
#include "effect/script/SceneChangeScript.h"

#include <stdexcept>

#include "core/Log.h"
#include "effect/EffectHooks.h"
#include "effect/object/SceneChange.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"preInputVideo", true}, {"getOutputView", true}, {"controlVideo", true}};
constexpr OperationTable kOperations{"Effect::SceneChangeScript", kRows, &ScriptEffect::operationTable};

}  // namespace

SceneChangeScript::SceneChangeScript(const std::wstring& name) : SceneChangeScript(std::make_shared<ScriptResource>(name))
{
}

SceneChangeScript::SceneChangeScript(std::shared_ptr<ScriptResource> shared)
    : ScriptEffectDropFile(std::move(shared), EffectKind::Control, EffectMedia::Video, L"シーンチェンジ")
{
    declareOperations(kOperations);
    filterMedia = EffectMedia::None;
    filterObject = true;
    sceneChange = true;
}

SceneChangeScript::~SceneChangeScript() = default;

void SceneChangeScript::preInputVideo(Render::RenderVideoTargetObject& context)
{
    SceneChange::requestBeforeFrame(context);
}

Render::RenderVideoTargetObjectView SceneChangeScript::getOutputView(Render::RenderVideoTargetObject& context)
{
    // The return type is a value, so the caller gets a copy of the view as it stands now.
    return context.view;
}

void SceneChangeScript::controlVideo(Render::RenderVideoTargetObject& context)
{
    // Done before the early return, so the group is dropped even when there is no earlier picture
    // or object.
    context.view.group.reset();
    Media::RenderBuffer* earlier = SceneChange::findBeforeFrame(context, "Effect::SceneChangeScript::controlVideo");
    if (earlier == nullptr || !context.object) {
        return;
    }
    const float progress =
        SceneChange::progressOf(context.time, context.object->frame.start, context.object->frame.end);
    try {
        const auto& run = effectHooks().runSceneChangeScript;
        if (!run) {
            // Thrown inside the try block, so a missing engine is logged like a failing script and
            // the frame goes on.
            throw std::runtime_error("no script engine");
        }
        // The resource is shared, so a reload reaches every copy at its next run.
        const std::shared_ptr<ScriptResource> shared = resource;
        // The script receives a copy of the earlier picture, made anew for each run.
        run(*this, context, earlier->copyToResourceBuffer(true), progress, shared->text);
    } catch (const std::exception& e) {
        System::Log::warn("Effect::SceneChangeScript::controlVideo", "script exception: %s", e.what());
    }
}

std::shared_ptr<EffectBase> SceneChangeScript::create()
{
    return std::make_shared<SceneChangeScript>(resource);
}

}  // namespace Effect

#include "script/ScriptPluginInstance.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/Log.h"
#include "effect/object/FilterObject.h"
#include "effect/object/OutputShaderEffect.h"
#include "effect/script/SceneChangeScript.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/script/ScriptEffect.h"
#include "effect/script/ScriptMovement.h"
#include "media/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

namespace Plugin {

namespace {

const std::wstring kEmpty;

// The largest of three; the first wins a tie.
float largest(const float (&v)[3])
{
    float m = v[0];
    if (v[1] > m) {
        m = v[1];
    }
    if (v[2] > m) {
        m = v[2];
    }
    return m;
}

}  // namespace

ScriptPluginInstance::~ScriptPluginInstance() = default;

void ScriptPluginInstance::executeEffect(const std::string&)
{
    throw System::makeException("Plugin::ScriptPluginInstance::executeEffect", "not implement.");
}

double ScriptPluginInstance::executeMovement(const std::string&)
{
    throw System::makeException("Plugin::ScriptPluginInstance::executeMovement", "not implement.");
}

void ScriptPluginInstance::setScriptVariables()
{
    throw System::makeException("Plugin::ScriptPluginInstance::setScriptVariables", "not implement.");
}

double ScriptPluginInstance::getFieldNumber(const char*)
{
    throw System::makeException("Plugin::ScriptPluginInstance::getFieldNumber", "not implement.");
}

void ScriptPluginInstance::setFieldNumber(const char*, double)
{
    throw System::makeException("Plugin::ScriptPluginInstance::setFieldNumber", "not implement.");
}

void ScriptPluginInstance::setFieldBoolean(const char*, bool)
{
    throw System::makeException("Plugin::ScriptPluginInstance::setFieldBoolean", "not implement.");
}

Render::RenderVideoTargetObject& ScriptPluginInstance::getRenderVideoTarget()
{
    if (renderTarget == nullptr) {
        throw System::makeException("Plugin::ScriptPluginInstance::getRenderVideoTarget", "not effect script.");
    }
    return *renderTarget;
}

Effect::EffectBase& ScriptPluginInstance::getEffect()
{
    if (effect == nullptr) {
        throw System::makeException("Plugin::ScriptPluginInstance::getEffect", "not effect script.");
    }
    return *effect;
}

void ScriptPluginInstance::loadObjectVariables()
{
    Render::RenderVideoTargetObject& context = getRenderVideoTarget();
    setFieldNumber("w", image ? image->width : 0);
    setFieldNumber("h", image ? image->height : 0);
    setFieldNumber("index", context.instanceIndex);
    setFieldNumber("num", context.instanceCount);
    const Edit::Object* object = context.object.get();
    const Edit::Object* first = context.chain && !context.chain->empty() ? context.chain->front().get() : object;
    setFieldNumber("id", first != nullptr ? static_cast<double>(first->serial) : 0.0);
    setFieldNumber("effect_id", static_cast<double>(getEffect().serialId));
    const double rate = context.scene != nullptr ? context.scene->videoRate : 30.0;
    const double scale = context.scene != nullptr ? context.scene->videoScale : 1.0;
    const double start = object != nullptr ? object->frame.start : 0.0;
    const double end = object != nullptr ? object->frame.end : 0.0;
    const double frame = context.time - start - context.startOffset + context.timeBeyondFrame;
    const double total = end - start - context.startOffset + 1;
    setFieldNumber("frame", frame);
    setFieldNumber("time", frame * scale / rate);
    setFieldNumber("totalframe", total);
    setFieldNumber("totaltime", total * scale / rate);
    setFieldNumber("framerate", rate / scale);
    setFieldNumber("screen_w", context.scene != nullptr ? context.scene->width : 0);
    setFieldNumber("screen_h", context.scene != nullptr ? context.scene->height : 0);
    setFieldNumber("layer", object != nullptr ? object->layer + 1 : 0);
    if (!(getEffect().media == Effect::EffectMedia::Video)) {
        return;
    }
    const Render::RenderVideoTargetObjectView output = context.getOutputView();
    const Render::RenderVideoTargetObjectView& view = context.view;
    static constexpr const char* kPosition[] = {"x", "y", "z"};
    static constexpr const char* kOffset[] = {"ox", "oy", "oz"};
    static constexpr const char* kRotation[] = {"rx", "ry", "rz"};
    static constexpr const char* kCentre[] = {"cx", "cy", "cz"};
    static constexpr const char* kScale[] = {"sx", "sy", "sz"};
    for (int i = 0; i < 3; ++i) {
        setFieldNumber(kPosition[i], output.position[i] - view.position[i]);
        setFieldNumber(kOffset[i], view.position[i]);
        setFieldNumber(kRotation[i], view.rotation[i]);
        setFieldNumber(kCentre[i], view.centre[i]);
    }
    if (isOlderFormat()) {
        setFieldNumber("zoom", largest(view.scale));
        const float sx = view.scale[0];
        const float sy = view.scale[1];
        double aspect = 0.0;
        if (sx > 0.0f || sy > 0.0f) {
            aspect = sy > sx ? 1.0 - sx / sy : sy / sx - 1.0;
        }
        setFieldNumber("aspect", aspect);
    } else {
        setFieldNumber("zoom", 1.0);
        setFieldNumber("aspect", 0.0);
        for (int i = 0; i < 3; ++i) {
            setFieldNumber(kScale[i], view.scale[i]);
        }
    }
    setFieldNumber("alpha", view.alpha);
}

void ScriptPluginInstance::storeObjectVariables()
{
    Render::RenderVideoTargetObject& context = getRenderVideoTarget();
    if (!(getEffect().media == Effect::EffectMedia::Video)) {
        return;
    }
    Render::RenderVideoTargetObjectView& view = context.view;
    static constexpr const char* kOffset[] = {"ox", "oy", "oz"};
    static constexpr const char* kRotation[] = {"rx", "ry", "rz"};
    static constexpr const char* kCentre[] = {"cx", "cy", "cz"};
    for (int i = 0; i < 3; ++i) {
        view.position[i] = static_cast<float>(getFieldNumber(kOffset[i]));
        view.rotation[i] = static_cast<float>(getFieldNumber(kRotation[i]));
        view.centre[i] = static_cast<float>(getFieldNumber(kCentre[i]));
    }
    float* s = view.scale;
    if (isOlderFormat()) {
        const double zoom = getFieldNumber("zoom");
        const float m = largest(view.scale);
        for (int i = 0; i < 3; ++i) {
            s[i] = m <= 0.0f ? static_cast<float>(zoom) : static_cast<float>(s[i] * zoom / m);
        }
        const double a = getFieldNumber("aspect");
        const double g = std::max(s[0], s[1]);
        if (a < 0.0) {
            s[0] = static_cast<float>(g);
            s[1] = static_cast<float>(g * (1.0 + a));
        } else {
            s[0] = static_cast<float>(g * (1.0 - a));
            s[1] = static_cast<float>(g);
        }
    } else {
        const double zoom = getFieldNumber("zoom");
        const double a = getFieldNumber("aspect");
        double x = getFieldNumber("sx") * zoom;
        double y = getFieldNumber("sy") * zoom;
        const double z = getFieldNumber("sz") * zoom;
        if (a > 0.0) {
            x *= 1.0 - a;
        } else if (a < 0.0) {
            y *= 1.0 + a;
        }
        s[0] = static_cast<float>(x);
        s[1] = static_cast<float>(y);
        s[2] = static_cast<float>(z);
    }
    view.alpha = static_cast<float>(getFieldNumber("alpha"));
}

Effect::EffectItemNumber* ScriptPluginInstance::findNumberItem(const std::string& name)
{
    auto* script = dynamic_cast<Effect::ScriptEffect*>(&getEffect());
    if (script == nullptr) {
        return nullptr;
    }
    const bool track = !name.empty() && name[0] >= '0' && name[0] <= '9';
    const auto found = script->scriptItems.find(track ? "track" + name : "@local " + name);
    if (found == script->scriptItems.end() || found->second->typeCode != Effect::EffectItemType::Number) {
        return nullptr;
    }
    auto* number = dynamic_cast<Effect::EffectItemNumber*>(found->second.get());
    if (number == nullptr) {
        throw System::makeException("Effect::EffectItem::to", "invalid effect item type.");
    }
    return number;
}

std::filesystem::path ScriptPluginInstance::resolvePath(const std::string& path) const
{
    // Built from UTF-8 bytes: a wide path would go through the C locale, which
    // cannot hold the Japanese names of script folders.
    // Absolute: a leading "/", or the other system's forms ("\\" first, or ":\\" or ":/" anywhere).
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) {
        return std::filesystem::path(path);
    }
    if (path.find(":\\") != std::string::npos || path.find(":/") != std::string::npos) {
        return std::filesystem::path(path);
    }
    return std::filesystem::path(System::wideToUtf8(getScriptFolder()) + "/" + path);
}

void ScriptPluginInstance::outputToResource(const Render::RenderVideoTargetObjectView& view,
                                            Media::ResourceBuffer& target, Media::ResourceBuffer& source,
                                            Media::VertexList* list)
{
    Effect::EffectBase* first =
        renderContext != nullptr && renderContext->object && !renderContext->object->effects.list.empty()
            ? renderContext->object->effects.list.front().get()
            : nullptr;
    // The filter object and a scene-change script draw with their own drawing parts.
    if (auto* filterObject = dynamic_cast<Effect::FilterObject*>(first)) {
        filterObject->drawToResource(view, target, &source, list);
        return;
    }
    if (auto* sceneChange = dynamic_cast<Effect::SceneChangeScript*>(first)) {
        sceneChange->drawToResource(view, target, &source, list);
        return;
    }
    Render::RenderVideoTargetObject& context = getRenderVideoTarget();
    const Edit::Object* object =
        context.chain && !context.chain->empty() ? context.chain->front().get() : context.object.get();
    // The output effect is an object's second.
    Effect::EffectBase* output =
        object != nullptr && object->effects.list.size() > 1 ? object->effects.list[1].get() : nullptr;
    if (auto* drawing = dynamic_cast<Effect::OutputShaderEffect*>(output)) {
        drawing->drawToResource(view, target, &source, list);
        return;
    }
    System::Log::warn("Plugin::ScriptPluginInstance::outputToResource", "not output shader effect");
}

const std::wstring& ScriptPluginInstance::getScriptName() const
{
    if (scriptResource != nullptr) {
        return scriptResource->name;
    }
    if (movement != nullptr) {
        return movement->scriptName;
    }
    return kEmpty;
}

const std::wstring& ScriptPluginInstance::getScriptFolder() const
{
    if (scriptResource != nullptr) {
        return scriptResource->folder;
    }
    if (movement != nullptr) {
        return movement->folder;
    }
    return kEmpty;
}

bool ScriptPluginInstance::isOlderFormat() const
{
    return scriptResource != nullptr && scriptResource->lua;
}

}  // namespace Plugin

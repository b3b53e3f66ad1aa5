/*
 * Carries an object's placement into a script's obj fields and back, and answers what the running
 * script may ask about its effect, items, paths and drawing. An engine subclass supplies the field
 * access and execution, whose versions here only throw. loadObjectVariables gathers values from
 * the render context and sends them in one batch; after the script has run, storeObjectVariables
 * reads the changeable ones back into the same view. Both must see the same isOlderFormat answer,
 * since it decides how scale is split into fields.
 */
#include "script/ScriptPluginInstance.h"

#include <algorithm>
#include <iterator>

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

// The name and folder getters return references, so their empty answer needs an object that
// outlives the call.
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

// Defined here, where Media::ResourceBuffer is a complete type; the unique_ptr to it could not be
// destroyed from the header's forward declaration.
ScriptPluginInstance::~ScriptPluginInstance() = default;

// This and the next five methods are fallbacks: an engine that leaves one out fails with an
// exception at the call instead of quietly doing nothing.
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

// renderTarget is separate from renderContext: it is the one tested here, and outputToResource
// looks at the other first.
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

// Makes one virtual call per field, so an engine that overrides just the single-field methods
// still works with batches.
void ScriptPluginInstance::setFieldNumbers(const char* const* names, const double* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        setFieldNumber(names[i], values[i]);
    }
}

// Fills values in the order of names; storeObjectVariables picks its results by index and relies
// on that.
void ScriptPluginInstance::getFieldNumbers(const char* const* names, double* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = getFieldNumber(names[i]);
    }
}

namespace {

// The obj fields of one load, in the order they are set.
struct ObjectFields {
    // loadObjectVariables adds at most 32 fields: 14 for any object, then for video 12 of
    // placement, 5 of scale and alpha. Raise this before adding more than 8.
    static constexpr std::size_t kMost = 40;
    const char* names[kMost];
    double values[kMost];
    std::size_t count = 0;
    // Keeps the name's pointer, not its text, so names must outlive the batch; string literals do.
    // The count is not checked against kMost.
    void add(const char* name, double value)
    {
        names[count] = name;
        values[count] = value;
        ++count;
    }
};

}  // namespace

// Needs an effect run, as getRenderVideoTarget and getEffect throw otherwise, and the obj table on
// top of the stack for the final write.
void ScriptPluginInstance::loadObjectVariables()
{
    Render::RenderVideoTargetObject& context = getRenderVideoTarget();
    ObjectFields fields;
    fields.add("w", image ? image->width : 0);
    fields.add("h", image ? image->height : 0);
    fields.add("index", context.instanceIndex);
    fields.add("num", context.instanceCount);
    const Edit::Object* object = context.object.get();
    // "id" is the serial of the chain's first object, while frame, time and layer below describe
    // the context's own object.
    const Edit::Object* first = context.chain && !context.chain->empty() ? context.chain->front().get() : object;
    fields.add("id", first != nullptr ? static_cast<double>(first->serial) : 0.0);
    fields.add("effect_id", static_cast<double>(getEffect().serialId));
    // Without a scene the times are figured at 30 frames a second, which also keeps the divisions
    // below away from zero.
    const double rate = context.scene != nullptr ? context.scene->videoRate : 30.0;
    const double scale = context.scene != nullptr ? context.scene->videoScale : 1.0;
    const double start = object != nullptr ? object->frame.start : 0.0;
    const double end = object != nullptr ? object->frame.end : 0.0;
    // Frames since the object's start: at time 130 with start 100 and offset 10, frame is 20.
    // timeBeyondFrame adds the part that lies between frames.
    const double frame = context.time - start - context.startOffset + context.timeBeyondFrame;
    // The end frame belongs to the object, hence the 1: start 100 and end 199 give 100 frames.
    const double total = end - start - context.startOffset + 1;
    fields.add("frame", frame);
    // The frame rate is rate / scale, so seconds are frame * scale / rate: frame 30 at 30000 /
    // 1001 is 1.001 seconds.
    fields.add("time", frame * scale / rate);
    fields.add("totalframe", total);
    fields.add("totaltime", total * scale / rate);
    fields.add("framerate", rate / scale);
    fields.add("screen_w", context.scene != nullptr ? context.scene->width : 0);
    fields.add("screen_h", context.scene != nullptr ? context.scene->height : 0);
    // Layers count from 0 inside and from 1 in scripts, which leaves 0 to mean no object.
    fields.add("layer", object != nullptr ? object->layer + 1 : 0);
    if (getEffect().media == Effect::EffectMedia::Video) {
        const Render::RenderVideoTargetObjectView output = context.getOutputView();
        const Render::RenderVideoTargetObjectView& view = context.view;
        static constexpr const char* kPosition[] = {"x", "y", "z"};
        static constexpr const char* kOffset[] = {"ox", "oy", "oz"};
        static constexpr const char* kRotation[] = {"rx", "ry", "rz"};
        static constexpr const char* kCentre[] = {"cx", "cy", "cz"};
        static constexpr const char* kScale[] = {"sx", "sy", "sz"};
        for (int i = 0; i < 3; ++i) {
            // Splits the output position in two: with output x 150 and view x 20, the script sees
            // x = 130 and ox = 20. Only the ox part is read back later.
            fields.add(kPosition[i], output.position[i] - view.position[i]);
            fields.add(kOffset[i], view.position[i]);
            fields.add(kRotation[i], view.rotation[i]);
            fields.add(kCentre[i], view.centre[i]);
        }
        if (isOlderFormat()) {
            fields.add("zoom", largest(view.scale));
            const float sx = view.scale[0];
            const float sy = view.scale[1];
            double aspect = 0.0;
            // Divides by the larger of the two, which this test makes positive. Scales 1 and 2
            // give aspect 0.5, a narrowed width; 2 and 1 give -0.5, a lowered height.
            if (sx > 0.0f || sy > 0.0f) {
                aspect = sy > sx ? 1.0 - sx / sy : sy / sx - 1.0;
            }
            fields.add("aspect", aspect);
        } else {
            // Neutral values, as the full scale is in sx, sy and sz; a script that changes nothing
            // gets the same scale back.
            fields.add("zoom", 1.0);
            fields.add("aspect", 0.0);
            for (int i = 0; i < 3; ++i) {
                fields.add(kScale[i], view.scale[i]);
            }
        }
        fields.add("alpha", view.alpha);
    }
    setFieldNumbers(fields.names, fields.values, fields.count);
}

// The reverse of loadObjectVariables for the fields that live in the view. Changes a script makes
// to x, y, z, time or size are not read.
void ScriptPluginInstance::storeObjectVariables()
{
    Render::RenderVideoTargetObject& context = getRenderVideoTarget();
    // Other media had no placement published, so there is nothing to read.
    if (!(getEffect().media == Effect::EffectMedia::Video)) {
        return;
    }
    Render::RenderVideoTargetObjectView& view = context.view;
    // Read in one go, in the order the values are used.
    static constexpr const char* kOlder[] = {"ox", "rx", "cx", "oy", "ry", "cy", "oz", "rz", "cz",
                                             "zoom", "aspect", "alpha"};
    static constexpr const char* kNewer[] = {"ox", "rx", "cx", "oy", "ry", "cy", "oz", "rz", "cz",
                                             "zoom", "aspect", "sx", "sy", "sz", "alpha"};
    const bool older = isOlderFormat();
    // Sized for the longer list, kNewer with 15 names; kOlder uses the first 12.
    double read[15];
    getFieldNumbers(older ? kOlder : kNewer, read, older ? std::size(kOlder) : std::size(kNewer));
    // The lists go axis by axis, three values each: i = 1 takes entries 3, 4 and 5, which are oy,
    // ry and cy.
    for (int i = 0; i < 3; ++i) {
        view.position[i] = static_cast<float>(read[i * 3]);
        view.rotation[i] = static_cast<float>(read[i * 3 + 1]);
        view.centre[i] = static_cast<float>(read[i * 3 + 2]);
    }
    float* s = view.scale;
    const double zoom = read[9];
    const double a = read[10];
    if (older) {
        // Taken before the loop, since s points at the same scales the loop overwrites. Scales 1,
        // 2, 4 with zoom 2 become 0.5, 1, 2; if none is positive there is no ratio to keep and all
        // become zoom.
        const float m = largest(view.scale);
        for (int i = 0; i < 3; ++i) {
            s[i] = m <= 0.0f ? static_cast<float>(zoom) : static_cast<float>(s[i] * zoom / m);
        }
        // The aspect replaces the old ratio of width to height: the larger stays and the other is
        // cut from it. With g = 2, aspect 0.5 gives 1 and 2, aspect -0.5 gives 2 and 1, matching
        // what was loaded. Depth keeps its zoomed value.
        const double g = std::max(s[0], s[1]);
        if (a < 0.0) {
            s[0] = static_cast<float>(g);
            s[1] = static_cast<float>(g * (1.0 + a));
        } else {
            s[0] = static_cast<float>(g * (1.0 - a));
            s[1] = static_cast<float>(g);
        }
        view.alpha = static_cast<float>(read[11]);
    } else {
        // Here zoom multiplies each axis and aspect shortens one: sx 2, zoom 1.5 and aspect 0.25
        // give 3, then 2.25.
        double x = read[11] * zoom;
        double y = read[12] * zoom;
        const double z = read[13] * zoom;
        if (a > 0.0) {
            x *= 1.0 - a;
        } else if (a < 0.0) {
            y *= 1.0 + a;
        }
        s[0] = static_cast<float>(x);
        s[1] = static_cast<float>(y);
        s[2] = static_cast<float>(z);
        view.alpha = static_cast<float>(read[14]);
    }
}

Effect::EffectItemNumber* ScriptPluginInstance::findNumberItem(const std::string& name)
{
    auto* script = dynamic_cast<Effect::ScriptEffect*>(&getEffect());
    if (script == nullptr) {
        return nullptr;
    }
    // The first character alone decides: "0" looks up "track0", while "size" looks up "@local
    // size".
    const bool track = !name.empty() && name[0] >= '0' && name[0] <= '9';
    const auto found = script->scriptItems.find(track ? "track" + name : "@local " + name);
    if (found == script->scriptItems.end() || found->second->typeCode != Effect::EffectItemType::Number) {
        return nullptr;
    }
    auto* number = dynamic_cast<Effect::EffectItemNumber*>(found->second.get());
    // A missing item or one of another type gives null above; an item that claims to be a number
    // without being an EffectItemNumber is an internal mismatch and throws.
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
    // Joined as plain text, so ".." parts stay as written.
    return std::filesystem::path(System::wideToUtf8(getScriptFolder()) + "/" + path);
}

void ScriptPluginInstance::outputToResource(const Render::RenderVideoTargetObjectView& view,
                                            Media::ResourceBuffer& target, Media::ResourceBuffer& source,
                                            Media::VertexList* list)
{
    // Tests renderContext by hand instead of calling getRenderVideoTarget, so the two special
    // cases below also work where that would throw. A null first simply fails both casts.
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
    // From here on a movement run throws "not effect script.".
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
    // Without a drawing effect the target is left as it was and only a warning is logged.
    System::Log::warn("Plugin::ScriptPluginInstance::outputToResource", "not output shader effect");
}

// A script resource takes precedence over a movement. The reference points into whichever supplied
// it and is valid only as long as that lives.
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

// False in a run without a script resource, so movement runs count as the newer format.
bool ScriptPluginInstance::isOlderFormat() const
{
    return scriptResource != nullptr && scriptResource->lua;
}

}  // namespace Plugin

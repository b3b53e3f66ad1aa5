/*
 * Turns a dropped file into a new object of one effect. Registration goes through the input
 * service, and the effect name is set on the plug-in afterwards. fileDrop works through the effect
 * hooks alone and does nothing without an effect name or a hook to create objects.
 */
#include "plugin/LayerDropFile.h"

#include "effect/EffectHooks.h"
#include "plugin/InputService.h"

namespace Effect {

LayerDropFile::LayerDropFile(std::wstring name, std::wstring fileFilter)
    : InputPlugin(std::move(name), std::move(fileFilter), L"", FileDrop)
{
}

bool LayerDropFile::registerLayerDropFile(Plugin::InputService& service, const wchar_t* pluginName,
                                          const wchar_t* effectName, const std::wstring& fileFilter)
{
    const std::wstring name = pluginName;
    auto plugin = service.registerPlugin("Effect::LayerDropFile",
                                         [&] { return std::make_shared<LayerDropFile>(name, fileFilter); });
    if (!plugin) {
        return false;
    }
    // The cast relies on the service giving back the object made by the lambda above. Only the
    // pointer is stored, so the name's text must outlive the plug-in.
    static_cast<LayerDropFile&>(*plugin).effectName = effectName;
    return true;
}

std::shared_ptr<Plugin::InputFile> LayerDropFile::createInputFile(const std::wstring&, std::int32_t)
{
    return nullptr;
}

void LayerDropFile::fileDrop(const std::wstring& path, std::int32_t layer, std::int32_t frame)
{
    const EffectHooks& hooks = effectHooks();
    if (!hooks.createObject || effectName == nullptr) {
        return;
    }
    // The path is captured by value, so the callback does not depend on the caller's string.
    hooks.createObject(effectName, layer, frame, [path](Edit::Object& object) {
        if (const auto& load = effectHooks().loadDroppedFile) {
            load(object, path);
        }
    });
    if (hooks.separateVideoAudio && hooks.separateVideoAudio() && hooks.canSeparateAudioObject &&
        hooks.canSeparateAudioObject() && hooks.separateAudioObject) {
        hooks.separateAudioObject();
    }
}

}  // namespace Effect

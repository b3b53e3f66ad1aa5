#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Component {
class EffectItemBaseControl;
class EffectSetting;
}  // namespace Component
namespace Window {
class WindowControlList;
}

namespace Edit {
class Object;
}

namespace Media {
class ImageBuffer;
class ResourceBuffer;
}
namespace Plugin {
class ScriptPlugin;
}
namespace Render {
class RenderVideoTargetObject;
struct SectionTime;
}

namespace Effect {

class EffectBase;
class EffectItem;
class EffectItemNumber;
class ScriptMovement;
enum class ItemControlKind;

// A loaded filter plug-in as the effect service registers it.
struct FilterPluginEntry {
    // Builds the plug-in's effect (the registration's constructor call).
    std::function<std::shared_ptr<EffectBase>()> create;
    // Qualified class name shown when create fails.
    std::string typeName;
    // The plug-in's own menu label; empty when it gives none.
    std::wstring label;
    std::uint8_t kind = 0;
};

// Stream flags and frame count of an opened media file.
struct InputFileInfo {
    bool video = false;
    bool audio = false;
    std::int32_t videoFrameCount = 0;
    bool multiTrack = false;
    // The reader's pixel format as a DXGI number (107 YUY2, 13 ZR48).
    std::int32_t pixelFormat = 0;
    std::int32_t rate = 0;
    std::int32_t scale = 0;
    std::int32_t videoTrackCount = 0;
    std::int64_t audioSampleCount = 0;
    std::int32_t sampleRate = 0;
    std::int32_t audioTrackCount = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t channelCount = 0;
    // 1 integer PCM, 3 float.
    std::int32_t audioFormatTag = 0;
    std::int32_t bitsPerSample = 0;
    // The name of the reader that opened the file.
    std::wstring readerName;
};

// One entry of a popup menu that an effect builds: a caption (translated by the
// window layer) and what choosing it does; entries with children are submenus.
struct PopupMenuEntry {
    std::wstring caption;
    std::function<void()> command;
    bool checked = false;
    // One of a choice of one: drawn with a bullet.
    bool radio = false;
    bool enabled = true;
    std::vector<PopupMenuEntry> children;
};

// What one script block of a text gave: the text it handed to mes, or why it failed.
struct TextScriptResult {
    std::wstring text;
    bool failed = false;
    std::string error;
};

// Input stream kinds.
namespace InputStream {
constexpr int Video = 1;
constexpr int Audio = 2;
}  // namespace InputStream

// Everything the effect framework calls above itself: error boxes, the plug-in
// host, the input service, the edit commands and the property panel's rows. The
// program fills every entry once, before start-up (app/); an entry left empty
// answers as if its service had nothing to offer.
struct EffectHooks {
    // The error box (the text is already formatted).
    std::function<void(const std::wstring& text)> showError;
    // The error box with the application-exception caption (the caller has logged the text).
    std::function<void(const std::wstring& text)> showExceptionBox;
    // The module trust check of a script file: file name, sub-folder name, script kind.
    std::function<bool(const std::wstring& fileName, const std::wstring& folderName, int fileType)> checkTrust;
    std::function<std::vector<FilterPluginEntry>()> filterPlugins;
    // Whether the input service's extension map of a stream kind holds a lower-case extension.
    std::function<bool(const std::wstring& extension, int stream)> hasInputExtension;
    std::function<std::optional<InputFileInfo>(const std::wstring& path, int stream)> getInputFile;
    // A frame of the input service's video open of the file, in the reader's pixel format;
    // empty when the file does not open as video.
    std::function<std::shared_ptr<Media::ImageBuffer>(const std::wstring& path, std::int32_t frame)> readInputVideo;
    // The input service's file-dialog filter of a category: "VideoFile", "AudioFile" or "ImageFile".
    std::function<std::wstring(const std::wstring& category)> inputFilter;
    // The tooltip below the cursor, hidden at the next mouse move.
    std::function<void(const std::wstring& text)> showToolTip;
    // A popup menu at the cursor; the chosen entry's command runs after it closed.
    std::function<void(const std::vector<PopupMenuEntry>& entries)> showPopupMenu;
    // The main window's footer text.
    std::function<void(const std::wstring& text)> postStatusMessage;
    // The file-open dialog over the main window; false when cancelled.
    std::function<bool(std::wstring& path, const std::wstring& filter)> selectOpenFile;
    // The module type label table (1 "フィルタ効果" … 9 "汎用プラグイン").
    std::function<std::wstring(int type)> moduleTypeLabel;

    // Edit commands.
    std::function<void(const wchar_t* effectName, std::int32_t layer, std::int32_t frame,
                       std::function<void(Edit::Object& object)> callback)>
        createObject;
    // Adds an effect by name to an object inside the running command (no reference effect).
    std::function<void(Edit::Object& object, const wchar_t* effectName)> addEffect;
    std::function<void(const std::shared_ptr<Edit::Object>& object, const wchar_t* effectName,
                       EffectBase* reference, bool flag)>
        setEffect;
    std::function<void(const std::wstring& path, std::int32_t layer, std::int32_t frame)> loadObjectAlias;
    std::function<void(const std::shared_ptr<Edit::Object>& object, const std::wstring& path, EffectBase* reference,
                       bool flag)>
        loadEffectAlias;
    // Inside createObject's callback: refreshes the layer lists and hands the path to
    // the new object's input effect (event kind 2) within the command's transaction.
    std::function<void(Edit::Object& object, const std::wstring& path)> loadDroppedFile;
    std::function<bool()> canSeparateAudioObject;
    std::function<void()> separateAudioObject;
    // The timeline's "SeparateVideoAudio" of section "Edit".
    std::function<bool()> separateVideoAudio;
    // A file-drop handler of the input service that makes objects of the effect
    // (plug-in name, the effect's constant name, NUL-separated extension filter).
    std::function<void(const wchar_t* pluginName, const wchar_t* effectName, const std::wstring& filter)>
        registerLayerDropFile;

    // Script runs: the default engine, and one effect run of the UTF-8 text by the engine
    // of the effect's script resource over the image; raises when the run fails.
    std::function<std::shared_ptr<Plugin::ScriptPlugin>()> defaultScriptEngine;
    // The engine of a tag (null: the default); raises when none is registered under it.
    std::function<std::shared_ptr<Plugin::ScriptPlugin>(const char* tag)> findScriptEngine;
    std::function<std::unique_ptr<Media::ResourceBuffer>(EffectBase& effect, Render::RenderVideoTargetObject& context,
                                                         std::unique_ptr<Media::ResourceBuffer> image,
                                                         const std::string& text)>
        runEffectScript;
    // One scene-change run: the earlier picture as the object's image and the progress; raises when the run fails.
    std::function<void(EffectBase& effect, Render::RenderVideoTargetObject& context,
                       std::unique_ptr<Media::ResourceBuffer> before, float progress, const std::string& text)>
        runSceneChangeScript;
    // The script blocks of a text (UTF-8 code each), run one after another in one
    // instance of the effect's engine; what each gave.
    std::function<std::vector<TextScriptResult>(EffectBase& effect, Render::RenderVideoTargetObject& context,
                                                const std::vector<std::string>& blocks)>
        runTextScripts;
    // One movement run of the movement's text by its engine; its value, raising when the run fails.
    std::function<double(const ScriptMovement& movement, const EffectItemNumber& item, const Render::SectionTime& time,
                         Render::RenderVideoTargetObject& context)>
        runMovementScript;

    // The property row that an item asks for; none while the property panel does not exist.
    std::function<std::shared_ptr<Component::EffectItemBaseControl>(
        ItemControlKind kind, Component::EffectSetting* block, Window::WindowControlList& rows,
        const std::shared_ptr<EffectBase>& effect, EffectItem& item)>
        makeItemControl;
    // The row of the item in a block just built shows the item's tooltip on hover (event kind 100).
    std::function<void(Component::EffectSetting& block, EffectItem& item)> enableRowHover;
    // A button labelled so at the right end of the item's row in a block just built; its click
    // runs press with the block's effect.
    std::function<void(Component::EffectSetting& block, EffectItem& item, const std::wstring& label,
                       std::function<void(const std::shared_ptr<EffectBase>& effect)> press)>
        addRowButton;

    // The property panel: the object it shows (compared, never kept: the panel may change it
    // while a frame renders), its current section index, and showing the section of its object
    // that holds a frame.
    std::function<const Edit::Object*()> propertyObject;
    std::function<std::int32_t()> currentSectionIndex;
    std::function<void(std::int32_t frame)> selectSectionByFrame;
};

EffectHooks& effectHooks();

}  // namespace Effect

#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/SyncWaitHandle.h"
#include "media/AudioBuffer.h"
#include "plugin/OutputFile.h"
#include "plugin/PackageFile.h"

namespace Media {
class ImageBuffer;
}

namespace Effect {
struct ModuleInfo;
}

struct SCRIPT_MODULE_TABLE;

class QWidget;

namespace Plugin {

class OutputPlugin;

// The timeline's object view at a point of its window's client pixels.
struct TimelinePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    // Origin of the object area: the first shown layer and frame start there.
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t layerHeight = 1;
    // 10000: one frame per pixel.
    std::int32_t zoom = 10000;
    std::int32_t firstLayer = 0;
    std::int32_t firstFrame = 0;
    // The point lies in the object view's rectangle.
    bool inside = false;
};

// The services the plug-in host reaches above its layer; the application fills
// them, tests put fakes in.
struct PluginHooks {
    // The current scene as an output reads it; none without a project.
    std::function<std::optional<OutputSceneSettings>()> getOutputScene;
    // Stores the path as the current scene's last output path.
    std::function<void(const std::wstring& path)> setLastOutputPath;
    // One frame of a scene rendered by the render service (key 5), at the
    // output size in the format; blocks until delivered, empty when nothing came.
    std::function<std::shared_ptr<Media::ImageBuffer>(std::int32_t sceneIndex, std::int32_t frame,
                                                      std::int32_t width, std::int32_t height,
                                                      std::uint32_t format, bool straightAlpha)>
        renderFrame;
    std::function<std::shared_ptr<Media::RawAudioBuffer>(std::int32_t sceneIndex, std::int32_t frame,
                                                         std::uint32_t formatTag)>
        renderAudio;
    // Waits until the render workers are idle.
    std::function<void()> waitRenderIdle;
    // The save picker of a writer, with its settings extension: title, NUL-separated
    // filter, start path; false on Cancel. A single file gets the filter's extension when
    // typed without one and asks before it overwrites; a numbered one neither.
    std::function<bool(std::wstring& path, const std::wstring& title, const std::wstring& filter,
                       OutputPlugin& writer, bool singleFile)>
        selectSaveFile;
    // The current scene's output size and sound in the scene dialog ("シーンの設定"), written
    // back to the scene on OK; true then.
    std::function<bool()> editSceneOutputSetting;
    // The writers' settings: a popup menu at the pointer of choices, one checked (-1 none),
    // answering the chosen index or -1; one whole number under a title and label within a
    // range; the numbered writer's transparency (0, 1) and JPEG quality. True on OK.
    std::function<int(const std::vector<std::wstring>& choices, int checked)> choosePopupItem;
    std::function<std::optional<std::int32_t>(const std::wstring& title, const std::wstring& label,
                                              std::int32_t value, std::int32_t minimum, std::int32_t maximum)>
        inputInteger;
    std::function<bool(const std::wstring& title, std::int32_t& transparent, std::int32_t& quality)>
        showImageSaveSetting;
    // Locks user input while an output runs; the filter sees close, Escape and
    // right-button messages as the abort hook. Off: unlock.
    std::function<void(bool running, std::function<void(int message)> abortHook)> setOutputState;
    // The footer's status, extra text and progress (0 to 1).
    std::function<void(const std::wstring& text, const std::optional<std::wstring>& extra, double progress)>
        setFooterStatus;
    // The progress timer's registration with the message loop.
    std::function<void(Sync::WaitHandle handle, std::function<void()> callback)> addWaitHandle;
    std::function<void(Sync::WaitHandle handle)> removeWaitHandle;
    // The question for a plug-in or script file met for the first time, named by its
    // trust key; true when the user trusts it. Unset refuses every new file.
    std::function<bool(const std::wstring& key)> confirmTrustModule;
    // The install question for a dropped plug-in or script file, named by its trust
    // key; overwrite: a file of that name is at the target. True installs it.
    std::function<bool(const std::wstring& key, bool overwrite)> confirmInstallFile;
    // The package install question: the files it brings or removes, its name,
    // information and package.txt. True installs it.
    std::function<bool(const std::vector<PackageFile>& files, const std::wstring& name,
                       const std::wstring& information, const std::wstring& description)>
        confirmInstallPackage;
    // The package uninstall question over the window that asked (null: the main
    // window): the files to remove, the package's name and information.
    std::function<bool(QWidget* owner, const std::vector<PackageFile>& files, const std::wstring& name,
                       const std::wstring& information)>
        confirmUninstallPackage;
    // Ends the run and starts the program again.
    std::function<void()> requestRestart;
    // The exception message box, for failures of the shut-down work.
    std::function<void(const std::string& text)> showExceptionBox;
    // OK / Cancel warning box; true on OK.
    std::function<bool(const std::wstring& text, const std::wstring& caption)> confirm;
    std::function<void(const std::wstring& text)> showError;
    // The exception text shown later on the interface thread.
    std::function<void(const std::string& text)> postException;
    // Command 12 to the main window.
    std::function<void()> postOutputFileEnd;
    // The balloon of a finished output.
    std::function<void()> notifyFileOutputComplete;
    // The edit setting "OutputCompleteSoundFile"; empty plays nothing.
    std::function<std::wstring()> getOutputCompleteSoundFile;
    // Raises when the file cannot be played.
    std::function<void(const std::wstring& path)> playSoundFile;

    // The X11 id of the window a plug-in's settings dialog belongs to: the save
    // picker's extension while one is open, else the main window; 0 without one.
    std::function<std::uint64_t()> getOwnerWindowId;

    // General plug-ins: a script module table one of them brings, with its path.
    std::function<void(const SCRIPT_MODULE_TABLE* table, const std::wstring& pluginPath)> registerScriptModule;
    // The main window's X11 id; 0 without one.
    std::function<std::uint64_t()> getMainWindowId;
    // The timeline: scrolls so that the layer and frame are the first shown; selects a
    // frame range (a negative end runs to the scene's end).
    std::function<void(std::int32_t layer, std::int32_t frame)> setTimelineScroll;
    std::function<void(std::int32_t start, std::int32_t end)> setSelectFrameRange;
    // A desktop point in the timeline's window, or without one the last pointer position
    // the timeline received; none without a timeline.
    std::function<std::optional<TimelinePoint>(const std::optional<std::pair<std::int32_t, std::int32_t>>& screen)>
        getTimelinePoint;
    // The script modules' rows of the module list.
    std::function<std::vector<Effect::ModuleInfo>()> getScriptModuleInfoList;

    // The AVI writer's format dialog; true on OK with both names replaced.
    std::function<bool(std::wstring& videoType, std::wstring& audioType)> showAviFileSaveDialog;
};

PluginHooks& pluginHooks();

// Shows the failure's text through the exception box hook, when there is one.
void showFailure(const std::exception& e);

}  // namespace Plugin

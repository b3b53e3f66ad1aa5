/*
 * Holds what file writers have in common: their settings section, the range and texts derived from
 * a scene, and the save dialog. A writer is constructed first and gets its settings through
 * initializeConfig. For an output, selectOutputPath proposes a name, lets the user choose, and
 * then reads the scene again, since the picker's buttons can change it while it is open. Access to
 * the editor goes through the plugin hooks, and the hooks used here may be unset, in which case
 * texts stay blank and path selection counts as cancelled.
 */
#include "plugin/OutputPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/FormatDouble.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "plugin/PluginHooks.h"
#include "project/FrameRatePreset.h"

namespace Plugin {

namespace {

std::int64_t roundDivide(std::int64_t num, std::int64_t den)
{
    // A zero or negative rate yields 0 audio samples instead of a division by zero.
    if (den <= 0) {
        return 0;
    }
    return num >= 0 ? (num * 2 + den) / (den * 2) : -((-num * 2 + den) / (den * 2));
}

// "[-]mm:ss.cc" with whole minutes.
std::wstring formatDuration(double seconds)
{
    const bool negative = seconds < 0;
    // Hundredths are cut, not rounded: 0.999 seconds shows as 00:00.99. 75.5 seconds are 7550
    // hundredths, giving 01:15.50, and an hour shows as 60:00.00 because minutes never carry over.
    const auto centiseconds = static_cast<std::int64_t>(std::fabs(seconds) * 100.0);
    return System::formatString(L"%s%02lld:%02lld.%02lld", negative ? L"-" : L"",
                                static_cast<long long>(centiseconds / 6000),
                                static_cast<long long>(centiseconds / 100 % 60),
                                static_cast<long long>(centiseconds % 100));
}

}  // namespace

// The settings are not loaded here: loadConfig is virtual, and a call from this constructor would
// not reach the derived writer's override.
OutputPlugin::OutputPlugin(std::wstring name, std::wstring fileFilter, std::wstring information, std::uint32_t flags)
    : name(std::move(name)), fileFilter(std::move(fileFilter)), information(std::move(information)), flags(flags)
{
}

// Members go in reverse order of declaration, so storage_ is destroyed first, while the section,
// its name and the order value it works with still exist.
OutputPlugin::~OutputPlugin() = default;

void OutputPlugin::showSetting()
{
    throw System::makeException("Plugin::OutputPlugin::showSetting", "not implement.");
}

std::wstring OutputPlugin::getSettingText()
{
    return name;
}

void OutputPlugin::loadConfig(const std::string&) {}

void OutputPlugin::initializeConfig(std::int32_t index)
{
    // The old storage goes before the section it was built on is renamed. The default order and
    // the section name must be in place before the new storage is made, and loadConfig comes last
    // so that a writer finds its section ready.
    storage_.reset();
    order = index;
    orderParameter_.defaultValue = index;
    sectionName = "Output." + System::wideToUtf8(name);
    section.name = sectionName.c_str();
    storage_ = std::make_unique<System::Config::SectionStorage>(section, Setting::getUserSettingStore());
    loadConfig(sectionName);
}

OutputRange OutputPlugin::getOutputRange(const OutputSceneSettings& scene) const
{
    OutputRange range;
    const std::int32_t last = std::max(scene.lastFrame, 0);
    // Without a selection the whole scene is covered; a lastFrame of -1 gives 0 frames.
    range.frameCount = scene.lastFrame + 1;
    if (scene.selectionStart >= 0 && scene.selectionEnd >= 0) {
        range.startFrame = std::clamp(scene.selectionStart, 0, last);
        // Both ends are included: a selection of 10 to 19 gives start 10 and count 10. One of 19
        // to 10 gives -8, which is raised to 0 below.
        range.frameCount = std::clamp(scene.selectionEnd, 0, last) - range.startFrame + 1;
    }
    // A selection ending before its start writes nothing rather than a wrapped count.
    range.frameCount = std::max(range.frameCount, 0);
    const std::int64_t perFrame = std::int64_t(scene.audioRate) * scene.scale;
    // At 48000 Hz and 30 fps a start of 10 gives audio sample 16000. This is the same rounding as
    // OutputFile::getAudioSampleOfFrame, so the range begins exactly on a frame's first sample.
    range.audioStart = roundDivide(perFrame * range.startFrame, scene.rate);
    range.audioCount = scene.audioOutput ? roundDivide(perFrame * range.frameCount, scene.rate) : 0;
    // Comes last because the cursor frame replaces any selection. The zero audio count makes
    // OutputFile::hasAudio false.
    if (flags & CurrentFrameOnly) {
        range.startFrame = scene.cursorFrame;
        range.frameCount = 1;
        range.audioCount = 0;
    }
    return range;
}

std::wstring OutputPlugin::getProjectFolder(const OutputSceneSettings& scene)
{
    const auto slash = scene.projectPath.find_last_of(L'/');
    return slash == std::wstring::npos ? std::wstring() : scene.projectPath.substr(0, slash + 1);
}

std::wstring OutputPlugin::getDefaultOutputPath(const OutputSceneSettings& scene) const
{
    const std::wstring& last = scene.lastOutputPath;
    if (last.empty()) {
        return getProjectFolder(scene);
    }
    const auto extensions = System::FileName::getFilterExtensions(fileFilter.c_str());
    const std::wstring extension = System::FileName::getExtension(last);
    // The last path is kept if its extension suits this writer, or if the filter names none. Past
    // this test the list has at least one entry, which the front() below relies on.
    if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end() || extensions.empty()) {
        return last;
    }
    const auto slash = last.find_last_of(L'/');
    const auto dot = last.find_last_of(L'.');
    // A dot before the last slash belongs to a folder: "out.v1/clip" has no extension and gets one
    // appended, while "out/clip.old" has its ending replaced.
    const bool hasExtension = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
    return (hasExtension ? last.substr(0, dot) : last) + L"." + extensions.front();
}

std::wstring OutputPlugin::getOutputInfoText(const OutputSceneSettings& scene) const
{
    if ((flags & (WritesVideo | WritesAudio)) == 0) {
        return {};
    }
    const std::int32_t width = scene.outputWidth != 0 ? scene.outputWidth : scene.width;
    const std::int32_t height = scene.outputHeight != 0 ? scene.outputHeight : scene.height;
    std::wstring text;
    if (flags & WritesVideo) {
        text += System::formatString(L"%dx%d", width, height);
    }
    // A single frame has no rate, sound or duration to show, so the size is the whole text.
    if (flags & CurrentFrameOnly) {
        return text;
    }
    text += L" / ";
    if (flags & WritesVideo) {
        text += System::formatDouble(Edit::getFrameRatePresetValue(scene.rate, scene.scale)) + L"fps / ";
    }
    if ((flags & WritesAudio) && scene.audioOutput) {
        text += System::formatDouble(scene.audioRate / 1000.0) + L"khz / ";
    }
    const auto range = getOutputRange(scene);
    // 300 frames at rate 30 and scale 1 last 10 seconds; a rate of 0 shows a zero duration.
    const double seconds = scene.rate > 0 ? double(range.frameCount) * scene.scale / scene.rate : 0.0;
    text += formatDuration(seconds);
    if (scene.selectionStart >= 0 && scene.selectionEnd >= 0) {
        text += L"(" + Translate::TranslateService::translateMessage(L"選択範囲") + L")";
    }
    return text;
}

void OutputPlugin::onInitDialog(OutputPickerItems& items)
{
    const auto scene = pluginHooks().getOutputScene ? pluginHooks().getOutputScene() : std::nullopt;
    items.setItemText(OutputInfoText, scene ? getOutputInfoText(*scene) : std::wstring());
    items.setItemText(SceneSettingButton, Translate::TranslateService::translateMessage(L"シーンの設定"));
    items.setItemText(SettingText, getSettingText());
    items.setItemText(SettingButton, Translate::TranslateService::translateMessage(L"設定"));
}

void OutputPlugin::onCommand(OutputPickerItems& items, std::int32_t control)
{
    if (control == SceneSettingButton) {
        showOutputFormatSetting();
        // The scene is fetched anew because the dialog may just have changed it.
        const auto scene = pluginHooks().getOutputScene ? pluginHooks().getOutputScene() : std::nullopt;
        items.setItemText(OutputInfoText, scene ? getOutputInfoText(*scene) : std::wstring());
    } else if (control == SettingButton) {
        // Where a writer has not overridden showSetting this raises, and the text below is not
        // updated.
        showSetting();
        items.setItemText(SettingText, getSettingText());
    }
}

void OutputPlugin::showOutputFormatSetting()
{
    const auto& edit = pluginHooks().editSceneOutputSetting;
    if (edit && edit()) {
        System::Log::info("Plugin::OutputPlugin::showOutputFormatSetting", "update scnene output setting");
    }
}

void OutputPlugin::refreshScene(OutputJobSetup& setup)
{
    const auto& scene = pluginHooks().getOutputScene;
    // If there is no current scene, the setup keeps the one it came with.
    if (auto current = scene ? scene() : std::nullopt) {
        setup.scene = std::move(*current);
    }
}

bool OutputPlugin::selectOutputPath(OutputJobSetup& setup)
{
    auto& hooks = pluginHooks();
    if (!hooks.selectSaveFile) {
        return false;
    }
    // Passed to the dialog as the proposal and read back as the choice; the setup's path changes
    // only after the user accepts.
    std::wstring path = getDefaultOutputPath(setup.scene);
    if (!hooks.selectSaveFile(path, name, fileFilter, *this, true)) {
        return false;
    }
    setup.path = path;
    refreshScene(setup);
    return true;
}

}  // namespace Plugin

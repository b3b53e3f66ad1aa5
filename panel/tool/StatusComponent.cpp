/*
 * Turns the current scene, the cursor and the project path into ready-made strings for the footer
 * and the window title. Event listeners set in the constructor drive it: a change refreshes the
 * cached strings, the two templates are expanded from that cache, and the result goes to the
 * window service. The templates are read once, at construction, and the cached strings stay empty
 * until an event fills them. Refreshing has to come before expanding, because the expansion looks
 * only at the cache.
 */
#include "panel/tool/StatusComponent.h"

#include "core/FileName.h"
#include "core/FormatDouble.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "project/EditService.h"
#include "project/FrameRatePreset.h"
#include "project/Scene.h"
#include "window/WindowFooter.h"
#include "window/WindowService.h"

namespace Component {

namespace {

// The values kept in the fixed buffers of 16 characters.
std::wstring fixed(std::wstring text)
{
    // Fifteen characters and a terminator make up the sixteen; "1920x1080" with its nine passes
    // unchanged, and longer text loses its end.
    if (text.size() > 15) {
        text.resize(15);
    }
    return text;
}

std::wstring styleTemplate(const char* key)
{
    // Without a settings service the template is empty, so that side of the footer stays blank.
    auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    return settings != nullptr ? settings->format.getValue(key).toString() : std::wstring();
}

}  // namespace

StatusComponent::StatusComponent()
    : editService(System::Singleton<Edit::EditService>::getInstance()),
      windowService(System::Singleton<Window::WindowService>::getInstance()),
      leftTemplate(styleTemplate("FooterLeft")),
      rightTemplate(styleTemplate("FooterRight"))
{
    if (Event::EventService* events = getEventService()) {
        // A scene change refreshes everything without the comparison in onFrameOrObject: the new
        // scene may stand at the same frame numbers and still differ in name, size or rate.
        events->currentSceneListeners.subscribe(getEventOwner(), [this](int) {
            updateSceneValues();
            updateTimeValues();
            updateFooterText();
            updateWindowTitle();
        });
        events->cursorFrameListeners.subscribe(getEventOwner(), [this](int) { onFrameOrObject(); });
        events->objectChangedListeners.subscribe(getEventOwner(),
                                                 [this](const std::shared_ptr<Edit::Object>&) { onFrameOrObject(); });
        events->modifiedListeners.subscribe(getEventOwner(), [this](bool flag) {
            modified = flag;
            updateWindowTitle();
        });
    }
}

StatusComponent::~StatusComponent() = default;

// Cursor and object events both end here. Only a different cursor frame or last frame costs a new
// expansion, so an edit that leaves the scene's end where it was returns early.
void StatusComponent::onFrameOrObject()
{
    const Edit::Scene* scene = editService != nullptr ? editService->getCurrentScene().get() : nullptr;
    if (scene == nullptr || (scene->view.cursorFrame == cursorFrameSeen && scene->layers.lastFrame == lastFrameSeen)) {
        return;
    }
    updateTimeValues();
    updateFooterText();
}

void StatusComponent::updateSceneValues()
{
    const Edit::Scene* scene = editService != nullptr ? editService->getCurrentScene().get() : nullptr;
    if (scene == nullptr) {
        return;
    }
    const std::wstring& path = editService->project.path;
    // A project without a path gets an empty name and skips the path functions.
    projectName = path.empty() ? std::wstring() : System::FileName::getBaseName(System::FileName::expandedPath(path));
    sceneName = scene->name;
    resolution = fixed(System::formatString(L"%dx%d", scene->width, scene->height));
    const double rate = Edit::getFrameRatePresetValue(scene->videoRate, scene->videoScale);
    frameRate = fixed(System::formatDouble(rate) + L"fps");
    // The divisor is a double so that 44100 becomes 44.1 and not 44.
    samplingRate = fixed(System::formatDouble(scene->audioRate / 1000.0) + L"khz");
}

void StatusComponent::updateTimeValues()
{
    const Edit::Scene* scene = editService != nullptr ? editService->getCurrentScene().get() : nullptr;
    if (scene == nullptr) {
        return;
    }
    cursorFrameSeen = scene->view.cursorFrame;
    lastFrameSeen = scene->layers.lastFrame;
    // The cast keeps this from being an integer division, which would give 0 for a scale of 1 and
    // a rate of 30.
    const double secondsPerFrame = static_cast<double>(scene->videoScale) / scene->videoRate;
    currentTime = fixed(System::formatTimeCentiseconds(cursorFrameSeen * secondsPerFrame));
    // Frames count from 0, so the length is one frame more than the last index: at 30 frames a
    // second a last frame of 299 gives 10 seconds, while the cursor on that frame shows about
    // 9.97.
    totalTime = fixed(System::formatTimeCentiseconds((static_cast<double>(lastFrameSeen) + 1) * secondsPerFrame));
    // Shown counting from 1. Widening before the addition keeps the largest 32-bit frame from
    // overflowing.
    currentFrame = fixed(std::to_wstring(static_cast<std::int64_t>(cursorFrameSeen) + 1));
    totalFrame = fixed(std::to_wstring(static_cast<std::int64_t>(lastFrameSeen) + 1));
}

std::wstring StatusComponent::expandStatusVariable(const std::wstring& name) const
{
    // The entries refer to the members, so only the matching value is copied. Names must match
    // exactly, including case.
    const struct {
        const wchar_t* name;
        const std::wstring& value;
    } table[] = {
        {L"ProjectName", projectName}, {L"SceneName", sceneName},       {L"Resolution", resolution},
        {L"FrameRate", frameRate},     {L"SamplingRate", samplingRate}, {L"CurrentTime", currentTime},
        {L"TotalTime", totalTime},     {L"CurrentFrame", currentFrame}, {L"TotalFrame", totalFrame},
    };
    for (const auto& entry : table) {
        if (name == entry.name) {
            return entry.value;
        }
    }
    System::Log::warnW("Component::StatusComponent::expandStatusVariable", L"invalid footer text variable. {%s}",
                       name.c_str());
    return std::wstring();
}

std::wstring StatusComponent::expandTemplate(const std::wstring& text) const
{
    std::wstring expanded = text;
    System::expandPlaceholders(expanded, [this](const std::wstring& name) { return expandStatusVariable(name); });
    return expanded;
}

void StatusComponent::updateFooterText()
{
    leftText = expandTemplate(leftTemplate);
    rightText = expandTemplate(rightTemplate);
    if (windowService != nullptr) {
        windowService->getFooter().setText(leftText, rightText);
    }
}

// "dir/a.prj" gives "a.prj", or "a.prj*" while modified. Both kinds of slash count as separators,
// and an empty name gets no star.
std::wstring StatusComponent::makeWindowTitle(const std::wstring& path, bool modified)
{
    const std::size_t separator = path.find_last_of(L"/\\");
    const std::wstring name = separator == std::wstring::npos ? path : path.substr(separator + 1);
    return name.empty() || !modified ? name : name + L"*";
}

void StatusComponent::updateWindowTitle()
{
    if (windowService != nullptr && editService != nullptr) {
        windowService->setTitle(makeWindowTitle(editService->project.path, modified));
    }
}

}  // namespace Component

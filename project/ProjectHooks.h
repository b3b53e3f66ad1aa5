#pragma once

#include <cstdint>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Edit {

class Object;
class Scene;

// What the scene dialog shows and gives back (in and out).
struct SceneDialogValues {
    std::wstring title;
    // Shown and edited only when set (a new project has no scene name).
    std::optional<std::wstring> name;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t videoRate = 0;
    std::int32_t videoScale = 0;
    std::int32_t audioRate = 0;
    std::array<float, 4> background = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t outputWidth = 0;
    std::int32_t outputHeight = 0;
    bool outputAudio = true;
};

// What the input service tells of a media file: the video stream when there
// is one, else the audio stream.
struct MediaFileInfo {
    // Bit 0 video present, bit 1 audio present.
    std::uint32_t flags = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rate = 0;
    std::int32_t scale = 0;
    std::int32_t audioRate = 0;
};

// A popup menu that the model fills: item texts pass through the language table.
class MenuSink {
public:
    virtual void insertItem(const std::wstring& text, std::function<void()> command, bool enabled) = 0;
    virtual void insertSeparator() = 0;

protected:
    ~MenuSink() = default;
};

// The answers of the three-button save question.
enum class SaveAnswer { Yes, No, Cancel };

// Everything the project model calls above itself: the footer, the player and
// the panels that the close of an edit refreshes. The program fills every entry
// once, before start-up (app/); an empty entry is skipped. Interface thread only.
struct ProjectHooks {
    // The footer status text (already formatted).
    std::function<void(const std::wstring& text)> postStatusMessage;
    // The player's stop, as every edit calls it before it opens its transaction;
    // with flag 0 the cursor stays where playback stopped.
    std::function<void(std::int32_t flag)> stopPlayer;

    // The property panel: the cached section state of the focused object is
    // computed again on the next paint.
    std::function<void()> forgetSectionState;
    // Drops every effect block; the object-changed notice that follows builds them again.
    std::function<void()> rebuildBlocks;
    std::function<bool()> showsObject;
    // Per block: takes over the effect's disabled and locked flags, then every row re-reads its value.
    std::function<void()> refreshBlocks;
    // The time-control panel acts only when the object is empty or is its own
    // target: re-reads the target while it is still valid, else drops it.
    std::function<void(const std::shared_ptr<Object>& eventObject)> refreshTimeSetting;
    // The colour panel reloads the colour from its target item.
    std::function<void()> refreshColor;
    // The text panel drops its target when it left the scene or lost the item, else re-reads its text.
    std::function<void()> refreshText;

    // Boxes and pickers. Without an entry a box answers its default button and
    // a picker or input dialog is cancelled, so headless runs never wait.
    // OK/Cancel warning box with the product caption; true on OK.
    std::function<bool(const std::wstring& text, bool defaultOk)> showConfirm;
    // Yes/No/Cancel warning box, default Cancel.
    std::function<SaveAnswer(const std::wstring& text)> askSave;
    // Modal error box.
    std::function<void(const std::wstring& text)> showError;
    // File pickers: the path is the start (a path ending in "/" opens that folder) and the answer.
    std::function<bool(std::wstring& path, const std::wstring& filter)> selectOpenFile;
    std::function<bool(std::wstring& path, const std::wstring& filter)> selectSaveFile;
    // One-line text dialog; empty on Cancel.
    std::function<std::optional<std::wstring>(const std::wstring& title, const std::wstring& initial)> inputString;
    // The scene settings dialog; true on OK with the values changed in place.
    std::function<bool(SceneDialogValues& values)> showSceneDialog;

    // The footer text now (translated), not posted; an empty text clears it.
    std::function<void(const std::wstring& text)> setFooterStatus;
    // A tooltip at the mouse cursor, moved down by the cursor's height, hidden on the next move.
    std::function<void(const std::wstring& text)> showToolTip;

    // The window's input state.
    std::function<bool()> isCtrlDown;
    std::function<bool()> dragStarted;
    std::function<bool()> wasDoubleClick;
    std::function<bool()> hasKeyboardFocus;
    // The key code of the registered release target; empty when none.
    std::function<std::optional<std::int32_t>()> releaseTargetCode;
    // Registers the control (opaque here) to hear the key's release; code 0x10000 is the loss of keyboard focus.
    std::function<void(void* control, std::int32_t code)> setReleaseTarget;

    // The property panel: the section index it shows, and showing the section at a frame.
    std::function<std::int32_t()> shownSectionIndex;
    std::function<void(std::int32_t frame)> showSectionAt;

    // Render pipeline and output.
    std::function<void()> waitPreloadIdle;
    // Removes every image and audio cache entry of a scene render ("*" keys).
    std::function<void()> removeSceneCaches;
    // An edit changed what the scene renders (none: what any scene may render): the frames and
    // sound kept of it, and of every scene that shows it, are dropped. Called under the edit lock.
    std::function<void(Scene* edited)> removeStaleSceneRenders;
    std::function<bool()> isPlaying;
    std::function<bool()> isOutputRunning;
    // Ends the message loop (a restart).
    std::function<void()> postQuit;

    // The input service's information of a file; empty when no reader opens it.
    std::function<std::optional<MediaFileInfo>(const std::wstring& path)> getMediaFileInfo;
};

ProjectHooks& projectHooks();

// Logs the text and hands it to the footer.
void postStatusMessage(const std::wstring& text);

}  // namespace Edit

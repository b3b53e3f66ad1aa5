#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Edit {

class Object;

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
    // Rebuilds every effect block from the focused object.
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
};

ProjectHooks& projectHooks();

// Logs the text and hands it to the footer.
void postStatusMessage(const std::wstring& text);

}  // namespace Edit

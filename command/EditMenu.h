#pragma once

#include <cstdint>

#include "command/MenuBase.h"

namespace Menu {

// The "編集" menu: cursor moves, object edits, frame range and object
// selection, media, layer and scene operations, the general plug-ins' edit
// entries, undo and redo, caches and restart. Every item is also a shortcut
// command "編集:<caption>"; the enable rules are asked each time the menu opens.
class EditMenu final : public MenuBase {
public:
    EditMenu();
    ~EditMenu() override;

    void createMenu() override;

    // The enable rules of the items, read at the moment they are asked.
    enum class Rule {
        Targets,
        Paste,
        Split,
        Trim,
        Range,
        AddPoint,
        RemovePoint,
        TwoSelected,
        Ungroup,
        Focus,
        Fit,
        Text,
        Undo,
        Redo,
    };
    static bool isEnabled(Rule rule);

    // The commands the menu defines itself. Each does nothing without a
    // current scene.
    static void setRangeStart();
    static void setRangeEnd();
    static void clearRange();
    // The cursor to the range's start (or 0) and end (or the scene's last frame).
    static void moveToRangeStart();
    static void moveToRangeEnd();
    // Walks the objects under the cursor from the top layer down and around.
    static void focusObjectAtCursor();
    static void focusNextObject();
    static void focusPreviousObject();
    // By the "CustomMoveFrame" setting of the letter (0 = A … 3 = D), times the direction.
    static void moveCustomFrame(int letter, std::int32_t direction);
    // Shows or hides, locks or unlocks, the targets after their first one's state.
    static void toggleTargetsEnable();
    static void toggleTargetsLock();
    static void renameTarget();
    // Entries 17 and 18: the cursor frame to the clipboard.
    static void copyFrame(bool keepAlpha);
    static void undo();
    static void redo();
};

}  // namespace Menu

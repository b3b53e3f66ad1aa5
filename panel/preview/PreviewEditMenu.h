#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Component {

// The main preview's context menu as data. Which entries it holds, which are grey and which
// carry a check mark follow from the state at the right click alone.
class PreviewEditMenu {
public:
    struct State {
        // After the clicked object joined the selection.
        bool selected = false;
        bool clipboardFilled = false;
        // At the cursor frame, for the selected objects.
        bool canAddSection = false;
        bool canDeleteSection = false;
        bool canFitMedia = false;
        // The switches as they stand.
        bool gridXY = false;
        bool cameraGrid = false;
        bool cameraFreeView = false;
        bool visibleRotateAnchor = false;
        bool visibleClippingObject = false;
        bool visibleLevelMeter = false;
        bool playMoveFrameAudio = false;
        bool levelMeterOnlyPlayback = false;
        bool singleClickFocusAnchorObject = false;
        bool clickAnchorObjectSelectGroup = false;
        bool anchorObjectMoveSnap = false;
        bool prioritizeFocusObjectAnchor = false;
        bool mouseHoverHideOtherAnchor = false;
        bool displayObjectMovePoint = false;
        bool displayObjectCenterAnchor = false;
        bool shortcutScenePlaybackPriority = false;
    };

    enum class Action : std::int32_t {
        None,
        Paste,
        AddSection,
        DeleteSection,
        FitMedia,
        CopyImage,
        CopyImageWithAlpha,
        GridXY,
        CameraGrid,
        CameraFreeView,
        VisibleRotateAnchor,
        VisibleClippingObject,
        VisibleLevelMeter,
        PlayMoveFrameAudio,
        GridDialog,
        GridCameraDialog,
        LevelMeterDialog,
        LevelMeterOnlyPlayback,
        SingleClickFocusAnchorObject,
        ClickAnchorObjectSelectGroup,
        AnchorObjectMoveSnap,
        PrioritizeFocusObjectAnchor,
        MouseHoverHideOtherAnchor,
        DisplayObjectMovePoint,
        DisplayObjectCenterAnchor,
        ShortcutScenePlaybackPriority,
    };

    struct Entry {
        enum class Type : std::int32_t {
            Item,
            Separator,
            SubMenu,
            // The edit service's cut, copy, paste, delete and duplicate.
            ObjectEdit,
            // The edit service's group and ungroup.
            Group,
            // The player bar's "再生速度" sub-menu.
            Speed,
            // "拡大表示" with the picture's zoom entries.
            Zoom,
            // The panel's window menu.
            Window,
        };
        Type type = Type::Item;
        std::wstring caption;
        Action action = Action::None;
        bool enabled = true;
        // A switch shows its value as a check mark; choosing it writes the other value.
        bool toggle = false;
        bool checked = false;
        std::vector<Entry> children;
    };

    static std::vector<Entry> build(const State& state);
};

}  // namespace Component

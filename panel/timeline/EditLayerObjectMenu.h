#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Component {

// The strip's context menu as data. Which entries it holds and which are grey follow from the
// state at the right click alone, so the builder needs no window and no project.
class EditLayerObjectMenu {
public:
    // What the right click found.
    struct State {
        // After the object under the pointer joined it.
        std::size_t selectedCount = 0;
        // An object lay under the pointer (and Ctrl was up).
        bool hasObject = false;
        bool ctrl = false;
        bool clipboardFilled = false;
        // Both ends of the selected frame range are 0 or more.
        bool frameRange = false;
        // The point within 8 pixels of the pointer (1 … n), or −1; n of the object.
        std::int32_t point = -1;
        std::int32_t pointCount = 0;
        // At the split frame: the object may take a point; some selected object spans it.
        bool canAddSection = false;
        bool canSplit = false;
        bool canSeparateAudio = false;
        // The selection holds an object that acts on a range of layers.
        bool layerRangeObject = false;
        std::vector<std::wstring> layerPlugins;
        std::vector<std::wstring> objectPlugins;
    };

    enum class Action : std::int32_t {
        None,
        Paste,
        InsertNullFrame,
        CutRange,
        CutRangeClosingGap,
        SelectAll,
        SelectAfterCursor,
        SelectBeforeCursor,
        SelectAtCursor,
        LayerPlugin,
        Cut,
        Copy,
        Delete,
        Duplicate,
        Split,
        RemoveLeftGap,
        CutClosingGap,
        Trim,
        ChangeLength,
        AlignStart,
        AlignEnd,
        AlignStartEnd,
        MoveAlignStart,
        MoveAlignEnd,
        SpaceEvenly,
        SeparateAudio,
        Rename,
        ObjectPlugin,
        AdjustLayerRange,
        AddSection,
        DeleteSection,
        SaveAliasFile,
        CreateAlias,
    };

    struct Entry {
        enum class Type : std::int32_t {
            Item,
            Separator,
            SubMenu,
            // The object-add entries of the effect menu kind in `index`.
            ObjectAdd,
            // The edit service's group entries.
            Group,
            // The timeline panel's window menu.
            Window,
        };
        Type type = Type::Item;
        std::wstring caption;
        Action action = Action::None;
        bool enabled = true;
        // The registration of a plug-in entry, the menu kind of an object-add sub-menu.
        std::int32_t index = 0;
        std::vector<Entry> children;
    };

    // The object menu when something is selected, else the layer menu.
    static std::vector<Entry> build(const State& state);
};

}  // namespace Component

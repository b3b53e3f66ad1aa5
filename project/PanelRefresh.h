#pragma once

#include <memory>

namespace Edit {

class Object;

// The property panel's entry points that the close of an edit calls.
class PropertyPanelRefresh {
public:
    virtual ~PropertyPanelRefresh() = default;
    // The cached section state of the focused object is computed again on the next paint.
    virtual void forgetSectionState() = 0;
    // Rebuilds every effect block from the focused object.
    virtual void rebuildBlocks() = 0;
    virtual bool showsObject() const = 0;
    // Per block: takes over the effect's disabled and locked flags, then every row re-reads its value.
    virtual void refreshBlocks() = 0;
};

class TimePanelRefresh {
public:
    virtual ~TimePanelRefresh() = default;
    // Acts only when the object is empty or is the panel's own target: re-reads
    // the target while it is still valid, else drops it.
    virtual void refreshTimeSetting(const std::shared_ptr<Object>& eventObject) = 0;
};

class ColorPanelRefresh {
public:
    virtual ~ColorPanelRefresh() = default;
    // Reloads the colour from the panel's target item.
    virtual void refreshColor() = 0;
};

class TextPanelRefresh {
public:
    virtual ~TextPanelRefresh() = default;
    // Drops the target when it left the scene or lost the panel's item, else re-reads its text.
    virtual void refreshText() = 0;
};

// The panels register here while they exist and set their entry back to null
// before they go; an empty entry is skipped. Interface thread only.
struct PanelRefresh {
    PropertyPanelRefresh* property = nullptr;
    TimePanelRefresh* timePanel = nullptr;
    ColorPanelRefresh* colorPanel = nullptr;
    TextPanelRefresh* textPanel = nullptr;
};

PanelRefresh& getPanelRefresh();

}  // namespace Edit

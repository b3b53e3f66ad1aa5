#pragma once

#include <memory>
#include <vector>

namespace Control {

// Links edit boxes so that Tab moves the focus between them. Every member keeps a share of
// the one member array.
class EditFocusGroup {
public:
    using Group = std::vector<EditFocusGroup*>;

    EditFocusGroup() = default;
    // Empties the whole array: the members left no longer move the focus.
    virtual ~EditFocusGroup();
    EditFocusGroup(const EditFocusGroup&) = delete;
    EditFocusGroup& operator=(const EditFocusGroup&) = delete;

    // On: take the focus; off: give it up.
    virtual void setFocus(bool on) = 0;
    // Visible and enabled.
    virtual bool canTakeFocus() = 0;

    // Keeps a share of the group, releasing a previous one, and appends this member.
    void joinGroup(std::shared_ptr<Group> group);
    // Tab: from the next member in the direction (+1, or -1 with Shift), wrapping, the first that
    // can take the focus gets it. False when no other member can, or the group has fewer than 2.
    bool moveGroupFocus(int direction);

    std::shared_ptr<Group> focusGroup;
};

}  // namespace Control

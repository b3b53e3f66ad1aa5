/*
 * Moves the keyboard focus round a ring of edit boxes held as raw pointers in one shared array.
 * Joining appends to that array, so the order of joining is the order Tab follows.
 */
#include "window/widget/EditControl.h"

#include <algorithm>

namespace Control {

EditFocusGroup::~EditFocusGroup()
{
    if (focusGroup) {
        // The rest of the group would otherwise keep a pointer to this member.
        focusGroup->clear();
        focusGroup.reset();
    }
}

void EditFocusGroup::joinGroup(std::shared_ptr<Group> group)
{
    focusGroup = std::move(group);
    if (focusGroup) {
        focusGroup->push_back(this);
    }
}

bool EditFocusGroup::moveGroupFocus(int direction)
{
    if (!focusGroup || focusGroup->size() < 2) {
        return false;
    }
    const Group& members = *focusGroup;
    const auto found = std::find(members.begin(), members.end(), this);
    if (found == members.end()) {
        return false;
    }
    const auto count = static_cast<std::ptrdiff_t>(members.size());
    const std::ptrdiff_t self = found - members.begin();
    for (std::ptrdiff_t step = 1; step < count; ++step) {
        // The second % count brings a negative remainder back into range: with 3 members, self 0
        // and direction -1, step 1 gives -1, then 2, the last member.
        const std::ptrdiff_t index = ((self + direction * step) % count + count) % count;
        EditFocusGroup* next = members[static_cast<std::size_t>(index)];
        if (next->canTakeFocus()) {
            setFocus(false);
            next->setFocus(true);
            return true;
        }
    }
    return false;
}

}  // namespace Control

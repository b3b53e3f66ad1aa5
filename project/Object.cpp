#include "project/Object.h"

#include <atomic>

#include "project/Group.h"

namespace Edit {

namespace {

std::atomic<std::uint64_t> serialCounter{0};

}  // namespace

Object::Object(std::int32_t layer, std::int32_t start, std::int32_t end)
    : serial(takeSerial()), layer(layer)
{
    frame.start = start;
    frame.end = end;
}

Object::~Object()
{
    // The group keeps plain member references; drop ours before it dangles.
    if (group) {
        group->members.erase(this);
    }
}

std::uint64_t Object::takeSerial()
{
    return ++serialCounter;
}

void Object::setGroup(std::shared_ptr<Group> newGroup)
{
    removeGroup();
    if (newGroup) {
        newGroup->members.insert(this);
        group = std::move(newGroup);
    }
}

void Object::removeGroup()
{
    if (!group) {
        return;
    }
    group->members.erase(this);
    group.reset();
}

}  // namespace Edit

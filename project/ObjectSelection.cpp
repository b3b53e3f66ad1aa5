/*
 * Keeps the list of selected objects in step with each object's own selected flag, which serves as
 * the membership test, so adding and removing change both together. addObjectWithGroup passes
 * every group member through addObject, where members already selected or on a locked layer drop
 * out. An actual change of the list also drops the pending object, which anyOf consults only while
 * the list is empty.
 */
#include "project/ObjectSelection.h"

#include <algorithm>

#include "project/Group.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"

namespace Edit {

void ObjectSelection::addObject(const std::shared_ptr<Object>& object, const LayerObjectManager& layers)
{
    if (object->selected || layers.getEntry(object->layer).layer->lock) {
        return;
    }
    hasControlObject = hasControlObject || object->effects.controlObject;
    maxLayer = std::max(maxLayer, object->layer);
    pendingObject.reset();
    object->selected = true;
    objects.push_back(object);
}

bool ObjectSelection::addObjectWithGroup(const std::shared_ptr<Object>& object, const LayerObjectManager& layers)
{
    if (object->selected) {
        return false;
    }
    if (!object->group) {
        addObject(object, layers);
        return true;
    }
    for (const auto& member : object->group->getObjects(layers)) {
        addObject(member, layers);
    }
    return true;
}

void ObjectSelection::removeObject(Object& object)
{
    if (!object.selected) {
        return;
    }
    pendingObject.reset();
    object.selected = false;
    // Matches by address. The list may hold the last owner, so object must not be touched after
    // this.
    std::erase_if(objects, [&object](const std::shared_ptr<Object>& item) { return item.get() == &object; });
}

bool ObjectSelection::anyOf(const Predicate& predicate) const
{
    if (objects.empty()) {
        const auto pending = pendingObject.lock();
        return pending && pending->layer != -1 && predicate(*pending);
    }
    return std::any_of(objects.begin(), objects.end(),
                       [&predicate](const std::shared_ptr<Object>& object) { return predicate(*object); });
}

}  // namespace Edit

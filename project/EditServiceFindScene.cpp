/*
 * Looks up a scene of the project by index and throws when none matches, so callers never get
 * null.
 */
#include "project/EditService.h"

#include "core/Exception.h"
#include "project/Scene.h"

namespace Edit {

std::shared_ptr<Scene> EditService::findSceneOrThrow(std::int32_t index) const
{
    auto scene = project.findScene(index);
    if (!scene) {
        throw System::makeException("Edit::EditService::findSceneOrThrow", "invalid scene index");
    }
    return scene;
}

}  // namespace Edit

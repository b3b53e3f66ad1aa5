/*
 * Ties one shared hold of the edit lock to the lifetime of an object and keeps the section count
 * in step with it.
 */
#include "project/ReadSection.h"

#include "core/Log.h"
#include "project/EditLock.h"
#include "project/Scene.h"

namespace Edit {

ReadSection::ReadSection(const std::shared_ptr<Scene>& current, EditLock& lock) : lock_(&lock)
{
    lock.lockShared();
    scene = current;
    lockDepth_ = 1;
    ++EditLock::threadSectionCount();
}

ReadSection::~ReadSection()
{
    EditLock::threadSectionCount() -= lockDepth_;
    lockDepth_ = 0;
    if (EditLock* held = lock_) {
        lock_ = nullptr;
        try {
            held->unlockShared();
        } catch (const std::exception& e) {
            System::Log::error("Edit::ReadSection::~ReadSection", "%s", e.what());
        }
    }
    // Dropped after the unlock, so if this is the last reference the scene is destroyed outside
    // this hold.
    scene.reset();
}

}  // namespace Edit

#pragma once

#include <cstdint>
#include <memory>

namespace Edit {

class EditLock;
class Scene;

// Holds the edit lock shared for readers that must see a consistent project
// without changing it: render tasks, read-only plug-in calls, the project writer.
class ReadSection {
public:
    // Blocks until it holds the lock shared, then takes the scene: a scene
    // switch happens under the exclusive lock, so the reference is read only now.
    ReadSection(const std::shared_ptr<Scene>& scene, EditLock& lock);
    ~ReadSection();
    ReadSection(const ReadSection&) = delete;
    ReadSection& operator=(const ReadSection&) = delete;

    std::int32_t getLockDepth() const { return lockDepth_; }

    std::shared_ptr<Scene> scene;

private:
    EditLock* lock_;
    std::int32_t lockDepth_ = 0;
};

}  // namespace Edit

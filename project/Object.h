#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "project/EffectManager.h"
#include "project/ObjectFrameSection.h"

namespace Edit {

class Group;

// One clip on the timeline. Layer −1 marks an object taken out of its scene
// while undo records, the copy buffer or plug-in handles still hold it.
class Object {
public:
    static constexpr std::uint64_t TypeTag = 0x1E0079D55D97FFE1ull;

    Object(std::int32_t layer, std::int32_t start, std::int32_t end);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // The next value of the process-wide serial counter; the first is 1.
    static std::uint64_t takeSerial();

    // Joins a group, leaving the current one first.
    void setGroup(std::shared_ptr<Group> newGroup);
    void removeGroup();

    // Places the named effect by its definition and gives it the user's defaults.
    std::shared_ptr<Effect::EffectBase> addEffect(const std::wstring& effectName,
                                                  const std::shared_ptr<Effect::EffectBase>& before = nullptr);

    std::uint64_t typeTag = TypeTag;
    EffectManager effects;
    std::shared_ptr<Group> group;
    std::uint64_t serial;
    ObjectFrameSection frame;
    std::int32_t layer;
    bool clipping = false;
    bool camera = true;
    bool groupControl = true;
    std::wstring name;
    bool selected = false;
    bool marked = false;
};

}  // namespace Edit

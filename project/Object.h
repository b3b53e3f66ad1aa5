#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/IniFile.h"
#include "project/EffectManager.h"
#include "project/ObjectFrameSection.h"

namespace Edit {

class Group;
class LayerObjectManager;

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
                                                  const Effect::EffectBase* before = nullptr);
    // The first effect goes only when a filter follows it.
    void removeEffect(const Effect::EffectBase& effect);

    bool canAddSection(std::int32_t frame) const;
    bool isInsideSection(std::int32_t frame) const;
    // The new point falls strictly inside a section long enough for it.
    void addSection(std::int32_t frame, const Effect::SectionValueMap& values);
    // Joins section s with section s − 1.
    void removeSection(std::int32_t section);
    // Makes the two parts of a cut at the frame; this object stays as it is.
    bool splitAtFrame(std::int32_t frame, const std::shared_ptr<Object>& left, const std::shared_ptr<Object>& right,
                      LayerObjectManager& layers) const;
    // Extends the previous object over this one, with a point at the joint;
    // taking this object out is the caller's task.
    bool mergeNext(Object& previous) const;

    void saveFrame(System::IniFile::Save& writer) const;
    // Only the flags and the name that differ from their defaults.
    void saveFlags(System::IniFile::Save& writer) const;
    // Sections "<name>.0", "<name>.1", ...
    void saveEffects(System::IniFile::Save& writer, const std::string& sectionName) const;
    void loadFlags(const System::IniFile::SectionRef& section);
    void loadEffectIniFile(System::IniFile& file, const std::string& sectionName);
    // The flags and effects of an object of the older object export.
    void loadEffectVnjFile(System::IniFile& file, const std::string& sectionName);
    // Adds the effects of an effect alias, each before `before` when given.
    void loadEffectAliasFile(System::IniFile& file, const Effect::EffectBase* before);

    std::uint64_t typeTag = TypeTag;
    // What filing, moving and undo read of every object comes first, next to
    // the shared count: passes over a large scene then load few cache lines an object.
    std::int32_t layer;
    bool selected = false;
    bool marked = false;
    bool clipping = false;
    bool camera = true;
    ObjectFrameSection frame;
    EffectManager effects;
    bool groupControl = true;
    std::shared_ptr<Group> group;
    std::uint64_t serial;
    std::wstring name;
};

// The object, its first effect and that effect's first text item, when the
// first effect is an input with a text item; all empty otherwise.
struct TextObjectItem {
    std::shared_ptr<Object> object;
    std::shared_ptr<Effect::EffectBase> effect;
    Effect::EffectItem* item = nullptr;
};
TextObjectItem getTextObjectItem(const std::shared_ptr<Object>& object);

}  // namespace Edit

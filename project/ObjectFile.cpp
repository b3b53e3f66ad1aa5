// Object and effect sections (the file operations of Object and
// LayerObjectManager), kept apart from the records.
#include "project/Object.h"

#include "core/Exception.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/item/EffectItem.h"
#include "project/Group.h"
#include "project/GroupIdMap.h"
#include "project/LayerObjectManager.h"

namespace Edit {

namespace {

constexpr const char* kLoadPlace = "Edit::LayerObjectManager::loadObjectIniFile";

// Marked noreturn because callers carry on below the call without a return of their own.
[[noreturn]] void raiseFrameList(const char* message, const System::IniFile::SectionRef& section)
{
    throw System::makeException(kLoadPlace, message, System::wideToUtf8(section.getKeyDescription("frame")));
}

// A frame of the `frame` list: an integer the model can hold.
std::int32_t readFrame(const System::IniFile::VALUE& value, const System::IniFile::SectionRef& section)
{
    const std::int32_t frame = value.toInt();
    if (frame < 0 || frame > LayerObjectManager::MaxFrame) {
        raiseFrameList("invalid frame number list.", section);
    }
    return frame;
}

}  // namespace

// The outer numbers are the range and those between are section points, the layout
// loadObjectIniFile splits again. Without points an object from 0 to 99 gives "0,99" and a
// one-frame object at 5 gives "5,5", so there are at least two numbers.
void Object::saveFrame(System::IniFile::Save& writer) const
{
    std::string text = std::to_string(frame.start);
    for (std::int32_t offset : frame.sectionOffsets) {
        text += ',';
        text += std::to_string(std::int64_t(frame.start) + offset);
    }
    text += ',';
    text += std::to_string(frame.end);
    writer.writeValue("frame", text);
}

// Must leave out exactly what loadFlags fills in: 1 for group.control and camera, 0 for clipping,
// and an empty name.
void Object::saveFlags(System::IniFile::Save& writer) const
{
    if (!groupControl) {
        writer.writeValue("group.control", std::string("0"));
    }
    if (!camera) {
        writer.writeValue("camera", std::string("0"));
    }
    if (clipping) {
        writer.writeValue("clipping", std::string("1"));
    }
    if (!name.empty()) {
        writer.writeValue("name", name);
    }
}

// Effects are numbered in list order, so section "3" is followed by "3.0" and "3.1" and loading
// meets them in the same order.
void Object::saveEffects(System::IniFile::Save& writer, const std::string& sectionName) const
{
    std::int32_t k = 0;
    for (const auto& effect : effects.list) {
        writer.writeSection(sectionName + "." + std::to_string(k++));
        effect->saveIniSectionParameter(writer);
    }
}

// Any nonzero number turns a flag on, and a missing key takes the fallback.
void Object::loadFlags(const System::IniFile::SectionRef& section)
{
    groupControl = section.findValue("group.control").toInt(1) != 0;
    camera = section.findValue("camera").toInt(1) != 0;
    clipping = section.findValue("clipping").toInt(0) != 0;
    name = section.findValue("name").toString(L"");
}

// Needs the section points in place before the call. Reading ends at the first numbered section
// without keys, so with .0, .1 and .3 present the last is not loaded.
void Object::loadEffectIniFile(System::IniFile& file, const std::string& sectionName)
{
    bool any = false;
    for (std::int32_t k = 0;; ++k) {
        const std::string effectSection = sectionName + "." + std::to_string(k);
        const auto section = file.getSection(effectSection);
        if (section.map().empty()) {
            break;
        }
        const std::wstring effectName = section.getValue("effect.name").toString();
        auto& define = effects.findDefine(effectName);
        // setEffectByDefine decides the position; k only numbers the sections in the file.
        const std::size_t position = effects.setEffectByDefine(define);
        effects.list[position]->loadIniSectionParameter(section);
        any = true;
    }
    if (!any) {
        throw System::makeException("Edit::Object::loadEffectIniFile", "no effect defined.");
    }
    // After the section points are in place, so every item sees the final count;
    // an output placed with its input is told as well.
    const std::int32_t sections = frame.getSectionCount();
    for (const auto& effect : effects.list) {
        for (Effect::EffectItem* item : effect->items) {
            item->setSectionCount(sections);
        }
    }
}

// The effects come last, because saveEffects opens new sections and a key written after it would
// land in the last of them. Scene 0 and an object without focus get no key. The group map is
// shared by the objects saved together, so that members of one group can be given the same number.
void LayerObjectManager::saveObject(System::IniFile::Save& writer, std::int32_t sceneNumber,
                                    const std::string& sectionName, const Object& object, GroupIdMap& groups,
                                    const Object* focusObject)
{
    writer.writeSection(sectionName);
    writer.writeValue("layer", std::to_string(object.layer));
    if (sceneNumber != 0) {
        writer.writeValue("scene", std::to_string(sceneNumber));
    }
    if (focusObject == &object) {
        writer.writeValue("focus", std::string("1"));
    }
    object.saveFrame(writer);
    object.saveFlags(writer);
    if (object.group) {
        writer.writeValue("group", std::to_string(groups.getNumber(*object.group)));
    }
    object.saveEffects(writer, sectionName);
}

// Runs in two stages. The outer frames are checked before addObject, so a bad range leaves the
// layer untouched; from then on the object is filed, and a failure has to take it out again.
std::shared_ptr<Object> LayerObjectManager::loadObjectIniFile(System::IniFile& file, const std::string& sectionName,
                                                              GroupIdMap& groups)
{
    const auto section = file.getSection(sectionName);
    const std::int32_t layerIndex = section.getValue("layer").toInt();
    const auto pieces = section.getValue("frame").split(",");
    if (pieces.size() < 2) {
        raiseFrameList("not enough frame number list.", section);
    }
    const std::int32_t start = readFrame(pieces.front(), section);
    const std::int32_t end = readFrame(pieces.back(), section);
    // Equal numbers are valid and make a one-frame object.
    if (end < start) {
        raiseFrameList("invalid frame number list.", section);
    }
    const std::size_t position = addObject(layerIndex, start, end);
    auto& entry = *findEntry(layerIndex);
    const auto object = entry.objects[position];
    try {
        object->loadFlags(section);
        // Takes only the middle pieces: "10,15,30,40" has the range 10 to 40 and points at 15 and
        // 30.
        for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
            const std::int32_t point = readFrame(pieces[i], section);
            // addSection would quietly shift a point that lies on another, so repeats are refused
            // here: in "10,15,15,40" the second 15 would otherwise land on 16. Order does not
            // matter, as "10,30,15,40" passes and is stored sorted.
            if (point <= start || point >= end || !object->isInsideSection(point)) {
                raiseFrameList("invalid frame number list.", section);
            }
            // No values are needed, since the effects are loaded afterwards and told the final
            // count.
            object->addSection(point, {});
        }
        // A missing key and 0 both mean no group.
        const std::int32_t number = section.findValue("group").toInt(0);
        if (number != 0) {
            object->setGroup(groups.getGroup(number));
        }
        object->loadEffectIniFile(file, sectionName);
    } catch (...) {
        // The local shared pointer keeps the object alive while it leaves the layer. It then gets
        // the layer of a removed object and leaves its group before the exception goes on.
        entry.removeObject(*object);
        object->layer = -1;
        object->removeGroup();
        throw;
    }
    return object;
}

}  // namespace Edit

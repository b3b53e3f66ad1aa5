/*
 * Turns alias text in ini form into timeline objects: one object with its own effects, one object
 * built from an effect alias, or a detached list of objects. The two loaders that work on a layer
 * settle the frame range in 64 bits, place it among the layer's objects and check it, and only
 * then insert the object and fill it in, taking it out again when the filling raises. The list
 * loader leaves the layers alone and collects its objects in a buffer. Frame ranges include both
 * their ends throughout.
 */
#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>
#include <vector>

#include "core/Exception.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "project/GroupIdMap.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/ObjectAliasData.h"

namespace Edit {

namespace {

using Entry = LayerObjectManager::LayerEntry;

// The layer search takes 32-bit frames while ranges are computed in 64 bits: 3000000000 becomes
// 2147483647 here instead of wrapping to a negative frame.
std::int32_t clampFrame(std::int64_t frame)
{
    return std::int32_t(std::clamp<std::int64_t>(frame, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// A section that exists without keys counts as absent, so an empty section `0` ends the list
// loader's loop just as a missing one does.
bool hasKeys(const System::IniFile& file, const std::string& section)
{
    const auto* map = file.findSectionMap(section);
    return map != nullptr && !map->empty();
}

[[noreturn]] void raiseFrameList(const char* place, const char* message, const System::IniFile::SectionRef& section)
{
    throw System::makeException(place, message, System::wideToUtf8(section.getKeyDescription("frame")));
}

// Frames computed in 64 bits must land where the model can hold them.
void checkRange(const char* place, std::int64_t start, std::int64_t end, const System::IniFile::SectionRef* section)
{
    // A range of one frame, with start equal to end, passes. The layer loaders cast both values to
    // 32 bits right after this check, so it has to come first.
    if (end < start || start < 0 || end > LayerObjectManager::MaxFrame) {
        if (section != nullptr) {
            raiseFrameList(place, "invalid frame number list.", *section);
        }
        throw System::makeException(place, "invalid frame number list.");
    }
}

bool overlaps(const Entry& entry, std::int64_t start, std::int64_t end)
{
    // One object is enough to decide: the search gives the first that ends at or after `start`,
    // and if that one begins past `end`, so do those behind it. An object at 20..30 overlaps the
    // range 10..20, as frame 20 belongs to both.
    const std::size_t position = entry.lowerBoundByEnd(clampFrame(start));
    return position < entry.objects.size() && entry.objects[position]->frame.start <= end;
}

// Moves the range behind the objects that cover its start, keeping its
// length, and clips its end before the next object.
void fitClipped(const Entry& entry, std::int64_t& start, std::int64_t& end)
{
    // Example: the range 10..20 meets objects at 5..12 and 18..30. The first covers the start, so
    // the range becomes 13..23; the second begins after 13, so the end is cut to 17. An object
    // that begins exactly at the range's start counts as covering it, so a cut leaves at least one
    // frame.
    for (std::size_t i = entry.lowerBoundByEnd(clampFrame(start)); i < entry.objects.size(); ++i) {
        const auto& frame = entry.objects[i]->frame;
        if (frame.start > start) {
            end = std::min<std::int64_t>(end, std::int64_t(frame.start) - 1);
            return;
        }
        end += std::int64_t(frame.end) - start + 1;
        start = std::int64_t(frame.end) + 1;
    }
}

// Section points fix the length: the range moves on to the first gap that holds it whole.
void fitWhole(const Entry& entry, std::int64_t& start, std::int64_t& end)
{
    // Example: with objects at 5..12 and 18..30, the range 10..20 first moves to 13..23, still
    // meets the second object and ends up at 31..41. Both ends shift by the same amount, so the
    // length of 11 frames is kept.
    for (std::size_t i = entry.lowerBoundByEnd(clampFrame(start)); i < entry.objects.size(); ++i) {
        const auto& frame = entry.objects[i]->frame;
        if (end < frame.start) {
            return;
        }
        const std::int64_t moved = std::int64_t(frame.end) + 1;
        end += moved - start;
        start = moved;
    }
}

// Middle values of a `frame` list as section points, each strictly inside a section.
void addSectionPoints(const char* place, Object& object, const std::vector<System::IniFile::VALUE>& pieces,
                      std::int64_t shift, const System::IniFile::SectionRef& section)
{
    // Writing the bound as `i + 1` keeps the unsigned size from wrapping on an empty list; a list
    // of up to two values adds no points.
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        const std::int64_t point = std::int64_t(pieces[i].toInt()) + shift;
        // The comparisons with the object's ends come first, so the point is known to lie between
        // two 32-bit frames before it is cast.
        if (point <= object.frame.start || point >= object.frame.end || !object.isInsideSection(std::int32_t(point))) {
            raiseFrameList(place, "invalid frame number list.", section);
        }
        object.addSection(std::int32_t(point), {});
    }
}

void setSectionCount(Effect::EffectBase& effect, std::int32_t count)
{
    for (Effect::EffectItem* item : effect.items) {
        item->setSectionCount(count);
    }
}

}  // namespace

std::shared_ptr<Object> LayerObjectManager::loadObjectAliasFile(System::IniFile& file, std::int32_t layer,
                                                                std::int32_t start, std::int32_t defaultEnd, bool fit)
{
    static const char* place = "Edit::LayerObjectManager::loadObjectAliasFile";
    // An object whose flags and name are all defaults is saved as a section
    // without keys; only a missing section is no object alias.
    if (!file.hasSection("Object")) {
        throw System::makeException(place, "no object section.");
    }
    checkLayerIndex(place, layer);
    const auto section = file.getSection("Object");
    const auto pieces = section.findValue("frame").split(",");
    std::int64_t s = start;
    std::int64_t e = defaultEnd;
    std::int64_t first = 0;
    // Example: `10,40,100` loaded at frame 200 gives the range 200..290, and the middle value
    // later becomes 40 + 190 = 230. The minimum distance of 1 makes `5,5` two frames long. With
    // fewer than two values the caller's `defaultEnd` stands.
    if (pieces.size() >= 2) {
        first = pieces.front().toInt();
        const std::int64_t last = pieces.back().toInt();
        e = s + std::max<std::int64_t>(1, last - first);
    }
    const Entry& entry = getEntry(layer);
    // Without `fit` a collision raises before anything is inserted. With it, a list of at most two
    // values may be shortened, while middle values need the full length.
    if (!fit) {
        if (overlaps(entry, s, e)) {
            throw std::runtime_error("object overlap");
        }
    } else if (pieces.size() <= 2) {
        fitClipped(entry, s, e);
    } else {
        fitWhole(entry, s, e);
    }
    checkRange(place, s, e, &section);

    const std::size_t position = addObject(layer, std::int32_t(s), std::int32_t(e));
    auto& target = *findEntry(layer);
    const auto object = target.objects[position];
    try {
        object->loadFlags(section);
        // `s` is the start after fitting, so the points follow a range that was moved.
        addSectionPoints(place, *object, pieces, s - first, section);
        object->loadEffectIniFile(file, "Object");
    } catch (...) {
        // The object already sits in the layer while its flags, points and effects are read, so a
        // failure has to take it out again. The local shared pointer keeps it alive through the
        // removal.
        target.removeObject(*object);
        object->layer = -1;
        throw;
    }
    return object;
}

std::shared_ptr<Object> LayerObjectManager::loadObjectAliasFileEffect(System::IniFile& file, std::int32_t layer,
                                                                      std::int32_t start, std::int32_t end)
{
    static const char* place = "Edit::LayerObjectManager::loadObjectAliasFileEffect";
    checkLayerIndex(place, layer);
    auto& target = ensureLayer(layer);
    std::int64_t s = start;
    std::int64_t e = end;
    // No frame list is read for an effect alias, so there are no section points to protect and the
    // range may be clipped.
    fitClipped(target, s, e);
    checkRange(place, s, e, nullptr);

    const std::size_t position = addObject(layer, std::int32_t(s), std::int32_t(e));
    const auto object = target.objects[position];
    try {
        object->loadEffectAliasFile(file, nullptr);
    } catch (...) {
        target.removeObject(*object);
        object->layer = -1;
        throw;
    }
    return object;
}

std::unique_ptr<ObjectAliasData> LayerObjectManager::loadObjectAliasFileToObjectList(System::IniFile& file)
{
    auto buffer = std::make_unique<ObjectAliasData>();
    GroupIdMap groups;
    for (std::int32_t n = 0;; ++n) {
        const std::string sectionName = std::to_string(n);
        // The numbering must run without gaps: with sections 0, 1 and 3, reading stops at 2 and
        // section 3 is ignored. Without a section 0 the result is an empty list, not an error.
        if (!hasKeys(file, sectionName)) {
            break;
        }
        pushObjectAliasFileToObjectList(file, sectionName, groups, *buffer);
    }
    // Pasted objects of one layer must not share a frame: the layer lists'
    // searches rely on it, and a file can say anything.
    std::map<std::int32_t, std::vector<const Object*>> byLayer;
    for (const auto& object : buffer->objects) {
        byLayer[object->layer].push_back(object.get());
    }
    for (auto& [layer, list] : byLayer) {
        std::sort(list.begin(), list.end(),
                  [](const Object* a, const Object* b) { return a->frame.start < b->frame.start; });
        // Once the list is sorted by start, comparing neighbours finds any overlap. Ranges 0..50
        // and 50..80 share frame 50 and raise.
        for (std::size_t i = 1; i < list.size(); ++i) {
            if (list[i]->frame.start <= list[i - 1]->frame.end) {
                throw std::runtime_error("object overlap");
            }
        }
    }
    return buffer;
}

void LayerObjectManager::pushObjectAliasFileToObjectList(System::IniFile& file, const std::string& sectionName,
                                                         GroupIdMap& groups, ObjectAliasData& buffer)
{
    static const char* place = "Edit::LayerObjectManager::pushObjectAliasFileToObjectList";
    const auto section = file.getSection(sectionName);
    const std::int32_t layer = section.getValue("layer").toInt();
    const auto pieces = section.findValue("frame").split(",");
    // Unlike the layer loaders, this one has no caller's end to fall back on, so two values are
    // required.
    if (pieces.size() < 2) {
        raiseFrameList(place, "not enough frame number list.", section);
    }
    const std::int32_t start = pieces.front().toInt();
    const std::int32_t end = pieces.back().toInt();
    checkRange(place, start, end, &section);
    // Copies keep their layers until a paste adds its offset; a layer the model
    // cannot hold would only fail there.
    checkLayerIndex(place, layer);

    const auto object = std::make_shared<Object>(layer, start, end);
    object->loadFlags(section);
    addSectionPoints(place, *object, pieces, 0, section);
    const std::int32_t number = section.findValue("group").toInt(0);
    // 0 leaves the object ungrouped. One map serves all sections of the file, so equal numbers in
    // different sections are looked up in the same place.
    if (number != 0) {
        object->setGroup(groups.getGroup(number));
    }
    object->loadEffectIniFile(file, sectionName);
    // Pushed only when completely read, so an error in this section adds nothing to the buffer.
    buffer.pushObject(*object);
}

void Object::loadEffectAliasFile(System::IniFile& file, const Effect::EffectBase* before)
{
    // Tested ahead of the loop, which would otherwise end at once and accept a file without
    // effects silently.
    if (!hasKeys(file, "Effect.0")) {
        throw System::makeException("Edit::Object::loadEffectAliasFile", "no effect defined.");
    }
    for (std::int32_t k = 0;; ++k) {
        const auto section = file.getNumberedSection("Effect", k);
        if (section.map().empty()) {
            break;
        }
        auto& define = effects.findDefine(section.getValue("effect.name").toString());
        // Has to be read before the next call, which adds to the list.
        const bool wasEmpty = effects.list.empty();
        const std::size_t position = effects.setEffectByDefine(define);
        const auto effect = effects.list.at(position);
        effect->loadIniSectionParameter(section);
        const std::int32_t sections = frame.getSectionCount();
        setSectionCount(*effect, sections);
        // An input placed first brings its output along.
        if (wasEmpty && effect->kind == Effect::EffectKind::Input && effects.list.size() > 1) {
            setSectionCount(*effects.list[1], sections);
        }
        // The move comes last in each round, because the lookup of `list[1]` above relies on the
        // order the insertion left.
        if (before != nullptr) {
            effects.moveLastEffectBefore(*effect, *before);
        }
    }
}

}  // namespace Edit

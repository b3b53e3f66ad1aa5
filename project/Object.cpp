/*
 * Keeps an object's section points and the values of its effect items in step while effects come
 * and go and the object is cut, joined, saved or loaded. The frame holds the points as offsets
 * from its start and the items hold values per section, so a change to one has to reach the other;
 * addSection and removeSection do both, and splitting and merging build on them. Group membership
 * is recorded on both sides, in the object's pointer and the group's members. When loading, the
 * points must stand before loadEffectIniFile runs, since it hands their count to the items.
 */
#include "project/Object.h"

#include <algorithm>
#include <atomic>
#include <functional>

#include "core/Exception.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/item/EffectItem.h"
#include "project/Group.h"
#include "project/LayerObjectManager.h"
#include "project/NameValue.h"

namespace Edit {

namespace {

// Atomic, so objects built on different threads still draw distinct serials.
std::atomic<std::uint64_t> serialCounter{0};

void forEachItem(const EffectManager& effects, const std::function<void(Effect::EffectItem&)>& call)
{
    for (const auto& effect : effects.list) {
        for (Effect::EffectItem* item : effect->items) {
            call(*item);
        }
    }
}

// addEffect calls this after setItemData, so that the last count an item receives is this
// object's.
void setItemsSectionCount(Effect::EffectBase& effect, std::int32_t count)
{
    for (Effect::EffectItem* item : effect.items) {
        item->setSectionCount(count);
    }
}

}  // namespace

Object::Object(std::int32_t layer, std::int32_t start, std::int32_t end)
    : layer(layer), serial(takeSerial())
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

// The parameter is held by value, so joining the current group again works: removeGroup drops one
// reference while newGroup keeps the group alive. A null argument just leaves the current group.
void Object::setGroup(std::shared_ptr<Group> newGroup)
{
    removeGroup();
    if (newGroup) {
        // Insert before the move, which leaves newGroup null.
        newGroup->members.insert(this);
        group = std::move(newGroup);
    }
}

void Object::removeGroup()
{
    if (!group) {
        return;
    }
    // Erase first: the reset may release the last reference and destroy the group.
    group->members.erase(this);
    group.reset();
}

// An input placed in an empty object can bring its output along, so the list may then hold more
// than the effect asked for. The new effect is kept as a shared pointer, which stays right when
// moveLastEffectBefore changes positions.
std::shared_ptr<Effect::EffectBase> Object::addEffect(const std::wstring& effectName, const Effect::EffectBase* before)
{
    auto& define = effects.findDefine(effectName);
    const bool wasEmpty = effects.list.empty();
    const std::size_t position = effects.setEffectByDefine(define);
    auto effect = effects.list.at(position);
    const std::int32_t sectionCount = frame.getSectionCount();
    if (effect->kind != Effect::EffectKind::Output) {
        define.loadDefaultParameter();
        effect->setItemData(*define.prototype);
    }
    // Here list[1] is the output that came with the input. It takes the defaults stored with the
    // input's definition when the names agree, otherwise the prototype of its own definition.
    if (wasEmpty && effect->kind == Effect::EffectKind::Input && effects.list.size() > 1) {
        auto& output = *effects.list[1];
        const auto& stored = define.defaultOutput;
        if (stored && stored->name == output.name) {
            output.setItemData(*stored);
        } else {
            output.setItemData(*effects.findDefine(output).prototype);
        }
        setItemsSectionCount(output, sectionCount);
    }
    setItemsSectionCount(*effect, sectionCount);
    if (before != nullptr) {
        effects.moveLastEffectBefore(*effect, *before);
    }
    return effect;
}

// Position 0 is given up only by a filter with another filter behind it, so the list never becomes
// empty here: of two filters the first may go, while a lone filter, or an input followed by its
// output, stays. An effect that is not in the list is ignored.
void Object::removeEffect(const Effect::EffectBase& effect)
{
    auto& list = effects.list;
    const std::size_t position = effects.findPosition(effect);
    if (position >= list.size()) {
        return;
    }
    if (position == 0 && !(effect.kind == Effect::EffectKind::Filter && list.size() > 1 &&
                           list[1]->kind == Effect::EffectKind::Filter)) {
        return;
    }
    list.erase(list.begin() + std::ptrdiff_t(position));
}

// Makes the same forward scan as addSection, so true means a point can be placed, though perhaps
// in a later section than the one holding the frame. A span of 2 is the least with a frame
// strictly inside. With start 0, end 10 and offsets 1 and 2, frame 0 meets spans 1, 1 and 8 and
// the answer is true.
bool Object::canAddSection(std::int32_t at) const
{
    const std::int32_t points = std::int32_t(frame.sectionOffsets.size());
    for (std::int32_t s = frame.getSectionIndex(at); s <= points; ++s) {
        if (frame.getSectionSpan(s) > 1) {
            return true;
        }
    }
    return false;
}

// False on a section point, on the object's start or end, and outside the range: a frame before
// the start counts as section 0 but has a negative position.
bool Object::isInsideSection(std::int32_t at) const
{
    const std::int32_t s = frame.getSectionIndex(at);
    const std::int64_t position = std::int64_t(at) - frame.getSectionStart(s);
    return position > 0 && position < frame.getSectionSpan(s);
}

// The point may land on another frame than the one asked for. Sections too short to divide are
// passed over, the frame is clamped to the inside of the one found, and with none left nothing
// changes. With start 100, end 200 and offset 50, frame 150 sits on the existing point, so section
// 1 takes the new one at 151 and the offsets become 50 and 51.
void Object::addSection(std::int32_t at, const Effect::SectionValueMap& values)
{
    const std::int32_t points = std::int32_t(frame.sectionOffsets.size());
    std::int32_t s = frame.getSectionIndex(at);
    while (s <= points && frame.getSectionSpan(s) <= 1) {
        ++s;
    }
    if (s > points) {
        return;
    }
    const std::int64_t begin = frame.getSectionStart(s);
    const std::int64_t point = std::min(std::max<std::int64_t>(at, begin + 1), begin + frame.getSectionSpan(s) - 1);
    const auto offset = std::int32_t(point - frame.start);
    auto& offsets = frame.sectionOffsets;
    // The clamp keeps the new offset clear of both neighbours, so the sorted insert makes no
    // duplicate.
    offsets.insert(std::upper_bound(offsets.begin(), offsets.end(), offset), offset);
    forEachItem(effects, [s, &values](Effect::EffectItem& item) { item.insertSection(s, values); });
}

// Section n starts at offset n − 1, so with offsets 30 and 60, section 2 erases 60. Section 0 has
// no start point to erase; it and numbers past the last point change neither the frame nor the
// items.
void Object::removeSection(std::int32_t section)
{
    auto& offsets = frame.sectionOffsets;
    if (section < 1 || std::size_t(section) > offsets.size()) {
        return;
    }
    offsets.erase(offsets.begin() + (section - 1));
    forEachItem(effects, [section](Effect::EffectItem& item) { item.removeSection(section); });
}

bool Object::splitAtFrame(std::int32_t at, const std::shared_ptr<Object>& left, const std::shared_ptr<Object>& right,
                          LayerObjectManager& layers) const
{
    // The cut frame becomes the right part's first. Refusing the start but admitting the end gives
    // each part at least one frame: 0 to 99 cut at 50 makes 0 to 49 and 50 to 99.
    if (!(frame.start < at && at <= frame.end)) {
        return false;
    }
    for (const auto& part : {left, right}) {
        part->clipping = clipping;
        part->camera = camera;
        part->groupControl = groupControl;
        part->layer = layer;
        part->name = name;
        part->frame = frame;
        effects.copyTo(part->effects);
    }
    // Both sets are read while the parts still have the full range and every point; after the
    // trimming below, the same frames would be measured against a different range.
    const auto leftValues = left->effects.getItemValuesAtFrame(layers, left, at - 1, true);
    const auto rightValues = right->effects.getItemValuesAtFrame(layers, right, at, true);
    const std::int32_t cut = frame.getSectionIndex(at);
    const auto points = std::int32_t(frame.sectionOffsets.size());
    // Left's final point takes the values of the frame before the cut and right's point 0 those of
    // the cut frame.
    forEachItem(left->effects,
                [&](Effect::EffectItem& item) { item.updateSection(points + 1, leftValues, cut); });
    forEachItem(right->effects, [&](Effect::EffectItem& item) { item.updateSection(0, rightValues, cut); });
    // Runs downwards so that removing n leaves the lower numbers valid. A part keeps only points
    // strictly inside it: with start 0, points at 30, 49, 50 and 70 and a cut at 50, left keeps 30
    // and right keeps 70.
    for (std::int32_t n = points; n >= 1; --n) {
        const std::int32_t point = frame.getPointFrame(std::size_t(n - 1));
        if (point + 1 >= at) {
            left->removeSection(n);
        }
        if (at >= point) {
            right->removeSection(n);
        }
    }
    left->frame.end = at - 1;
    right->frame.start = at;
    // Rebased so the points stay on their frames: when the start moves from 0 to 50, offset 70
    // becomes 20.
    for (auto& offset : right->frame.sectionOffsets) {
        offset += frame.start - at;
    }
    return true;
}

// This object is the later one and must begin on the frame right after previous ends. Its final
// values go to the new end of previous; the section points inside it are not carried over.
bool Object::mergeNext(Object& previous) const
{
    if (previous.layer != layer || std::int64_t(previous.frame.end) + 1 != frame.start) {
        return false;
    }
    // Both sets are taken before previous is lengthened, while its last point still means the old
    // end.
    const auto toThis = effects.getItemPointValues(*this, std::int32_t(frame.sectionOffsets.size()) + 1, &previous);
    const auto atPrevious =
        previous.effects.getItemPointValues(previous, std::int32_t(previous.frame.sectionOffsets.size()) + 1);
    const std::int32_t joint = frame.start;
    // The end has to move first: until then the joint lies past the range and addSection would
    // clamp it back inside.
    previous.frame.end = frame.end;
    previous.addSection(joint, atPrevious);
    const auto lastPoint = std::int32_t(previous.frame.sectionOffsets.size()) + 1;
    forEachItem(previous.effects, [&](Effect::EffectItem& item) { item.updateSection(lastPoint, toThis, -1); });
    return true;
}

TextObjectItem getTextObjectItem(const std::shared_ptr<Object>& object)
{
    if (!object || object->effects.list.empty() || object->effects.list.front()->kind != Effect::EffectKind::Input) {
        return {};
    }
    const auto& first = object->effects.list.front();
    for (Effect::EffectItem* item : first->items) {
        if (item->typeCode == Effect::EffectItemType::Text) {
            // The item is a plain pointer, so the record carries its effect and object along to
            // keep them alive.
            return {object, first, item};
        }
    }
    return {};
}

// Writes absolute frames: start 10, offsets 5 and 20 and end 40 give "10,15,30,40".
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

// The conditions mirror the fallbacks in loadFlags; changing a default on one side alone would
// alter objects saved without the key.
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

// The numbers must run from 0 without a gap, because loadEffectIniFile stops at the first section
// it finds empty.
void Object::saveEffects(System::IniFile::Save& writer, const std::string& sectionName) const
{
    std::int32_t k = 0;
    for (const auto& effect : effects.list) {
        writer.writeSection(sectionName + "." + std::to_string(k++));
        effect->saveIniSectionParameter(writer);
    }
}

void Object::loadFlags(const System::IniFile::SectionRef& section)
{
    groupControl = section.findValue("group.control").toInt(1) != 0;
    camera = section.findValue("camera").toInt(1) != 0;
    clipping = section.findValue("clipping").toInt(0) != 0;
    name = readNameValue(section.findValue("name"), "Edit::Object::loadFlags");
}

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
        const std::size_t position = effects.setEffectByDefine(define);
        // Uses the returned position and not k, since one definition can place more than one
        // effect.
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

}  // namespace Edit

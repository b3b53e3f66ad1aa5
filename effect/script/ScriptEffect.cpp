/*
 * Common base of the script effects, whose items are defined by the script and not by members.
 * loadScript stores the text and calls makeScriptParams; shareResource then gives each copy its
 * own items, built from the templates in the shared ScriptResource. scriptItems owns these items
 * by key, while items only refers to them. At run time runResourceScript hands the text to the
 * engine, the point and list readers supply item values, and anchorEvent writes handle drags back
 * into the tracks or value lists.
 */
#include "effect/script/ScriptEffect.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "effect/EffectHooks.h"
#include "media/ResourceBuffer.h"
#include "core/Text.h"
#include "media/resource/FigureList.h"
#include "effect/item/EffectItemCheckInteger.h"
#include "effect/item/EffectItemCheckSection.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemData.h"
#include "effect/item/EffectItemFigureSelect.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemFolder.h"
#include "effect/item/EffectItemFontSelect.h"
#include "effect/item/EffectItemGroupLabel.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/item/EffectItemSeparator.h"
#include "effect/item/EffectItemString.h"
#include "effect/item/EffectItemText.h"
#include "project/Object.h"
#include "render/AnchorItemParam.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

constexpr OperationTable::Row kRows[] = {{"anchorEvent", true}};

}  // namespace

const OperationTable ScriptEffect::operationTable{"Effect::ScriptEffect", kRows};

// The base class is initialised before the member, so resource->name is read while the parameter
// still holds the pointer that is moved from afterwards.
ScriptEffect::ScriptEffect(std::shared_ptr<ScriptResource> resource, std::uint8_t kind, std::uint8_t media,
                           const wchar_t* category)
    : EffectBase(resource->name.c_str(), kind, media, category), resource(std::move(resource))
{
    declareOperations(operationTable);
}

// Starts with a resource of its own; shareResource replaces it when the effect is made from a
// prototype.
ScriptEffect::ScriptEffect(const wchar_t* name, std::uint8_t kind, std::uint8_t media, const wchar_t* category)
    : EffectBase(name, kind, media, category), resource(std::make_shared<ScriptResource>(name))
{
    declareOperations(operationTable);
}

ScriptEffect::~ScriptEffect()
{
    // The list refers to the map's items; the map owns them.
    items.clear();
    scriptItems.clear();
}

void ScriptEffect::loadScript(ScriptEntry&& entry, const std::wstring& folder, std::wstring* labelTarget,
                              const char* engineTag)
{
    resource->text = std::move(entry.second);
    resource->folder = folder;
    // The null test must come first, as strcmp needs a valid string. No tag means not Lua.
    resource->lua = engineTag != nullptr && std::strcmp(engineTag, "lua") == 0;
    makeScriptParams(labelTarget, engineTag);
}

void ScriptEffect::reloadScript(ScriptEntry&& entry)
{
    // The text is replaced inside the shared resource, so each effect holding it sees the new
    // script. Templates and items already made stay as they are.
    resource->text = std::move(entry.second);
    // Shaders kept from the previous text would otherwise be used with the new one.
    resource->shaders.reset();
}

bool ScriptEffect::anchorEvent(Anchor::AnchorItemParam& record, std::int32_t)
{
    using Anchor::AnchorItemParam;
    // False is returned only for other events. From here on the result is true even if no value
    // could be moved.
    if (record.event != 1) {
        return false;
    }
    if (!record.shared) {
        return true;
    }
    const Platform::Math::Vector4 offset =
        AnchorItemParam::screenDeltaToWorld(record.point, record.view, record.mouseX, record.mouseY);
    // The new offset is compared with the one stored at the last event, so only the difference is
    // added. If the offset goes from 10 to 14, the value moves by 4. Adding the whole offset each
    // time would make the handle run away.
    const double delta[3] = {offset.x - record.offset.x, offset.y - record.offset.y, offset.z - record.offset.z};
    record.offset = offset;
    // Three axes win if both flags are set. With neither flag there is no value to move, but the
    // offset has been recorded.
    const std::size_t axes = (record.flags & AnchorItemParam::threeAxis) != 0 ? 3
                           : (record.flags & AnchorItemParam::twoAxis) != 0  ? 2
                                                                             : 0;
    if (axes == 0) {
        return true;
    }
    const std::string& name = record.shared->name;
    std::vector<EffectItemNumber*> tracks;
    // The name selects the target: "track" means track0 onwards, a name with commas is a list of
    // local tracks, and anything else is a single value list.
    if (name == "track") {
        for (std::size_t i = 0; i < axes; ++i) {
            tracks.push_back(findTrackItem(static_cast<std::int32_t>(i)));
        }
    } else if (name.find(',') != std::string::npos) {
        tracks = findTrackGroupMembers(name);
    } else {
        std::vector<float>& values = record.shared->values;
        // The list is flat, with axes numbers per handle. With 2 axes, handle 3 uses entries 6 and
        // 7, so at least 8 are needed. max keeps a negative index from wrapping in the cast; the
        // next test then rejects it.
        const std::size_t first = axes * static_cast<std::size_t>(std::max(record.index, 0));
        if (record.index < 0 || values.size() < first + axes) {
            return true;
        }
        for (std::size_t i = 0; i < axes; ++i) {
            values[first + i] += static_cast<float>(delta[i]);
        }
        // The item's text is rounded to two decimals, but the shared values keep their full
        // precision, so small moves do not lose their fractions from one event to the next.
        writeValueList(name, values);
        return true;
    }
    // A script without every track the handle moves keeps its values.
    const auto object = record.object.lock();
    // Everything is checked before the first write, so a drag moves all its axes or none. The size
    // test also keeps the search range inside the vector.
    if (!object || tracks.size() < axes
        || std::find(tracks.begin(), tracks.begin() + static_cast<std::ptrdiff_t>(axes), nullptr)
               != tracks.begin() + static_cast<std::ptrdiff_t>(axes)) {
        return true;
    }
    for (std::size_t i = 0; i < axes; ++i) {
        // For tracks, record.index is passed as the section whose value changes, not as a position
        // in a list.
        tracks[i]->addValueAtSection(*object, record.index, delta[i]);
    }
    return true;
}

// On failure the result is null and the image passed in is not given back, since the function took
// ownership of it. place names the caller in the log.
std::unique_ptr<Media::ResourceBuffer> ScriptEffect::runResourceScript(Render::RenderVideoTargetObject& context,
                                                                      std::unique_ptr<Media::ResourceBuffer> image,
                                                                      const char* place)
{
    try {
        const auto& run = effectHooks().runEffectScript;
        if (!run) {
            throw std::runtime_error("no script engine");
        }
        // The resource is shared, so a reload reaches every copy at its next run.
        const std::shared_ptr<ScriptResource> shared = resource;
        // The local pointer keeps the resource alive until the run ends, even if the member is
        // replaced meanwhile.
        return run(*this, context, std::move(image), shared->text);
    } catch (const std::exception& e) {
        System::Log::warn(place, "script exception: %s", e.what());
        return nullptr;
    }
}

void ScriptEffect::createResource()
{
    // A registered script type keeps the resource it was made with, which holds its name text.
}

namespace {

// T must fit the item's typeCode; the switch in shareResource tests that before each call.
template <class T>
const T& templateItem(const EffectItem& item)
{
    return EffectItem::to<T>(item);
}

}  // namespace

void ScriptEffect::shareResource(EffectBase& prototype)
{
    // The cast is to a reference, so a prototype that is not a ScriptEffect throws std::bad_cast.
    auto& source = dynamic_cast<ScriptEffect&>(prototype);
    resource = source.resource;
    // Items are made in the order of the templates, which must list the tracks of a group before
    // the group itself.
    for (const ScriptItemMap::value_type* entry : resource->templates) {
        const std::string& key = entry->first;
        const EffectItem& from = *entry->second;
        const std::wstring& label = from.name;
        std::unique_ptr<EffectItem> made;
        using namespace EffectItemType;
        switch (from.typeCode) {
        case Number: {
            const auto& number = templateItem<EffectItemNumber>(from);
            // The template holds values multiplied by scale, while the constructor takes them in
            // user units with a step. With a scale of 100, a stored default of 5000 is passed as
            // 50 with a step of 0.01.
            const double scale = number.scale;
            auto item = std::make_unique<EffectItemNumber>(items, label, number.defaultValue / scale,
                                                           number.minValue / scale, number.maxValue / scale,
                                                           1.0 / scale);
            if (!number.unitText.empty()) {
                item->unitText = number.unitText;
            }
            item->sliderRate = number.sliderRate;
            made = std::move(item);
            break;
        }
        case Check:
            made = std::make_unique<EffectItemCheck>(items, label, templateItem<EffectItemCheck>(from).value, true);
            break;
        case CheckInteger:
            made = std::make_unique<EffectItemCheckInteger>(items, label,
                                                            templateItem<EffectItemCheckInteger>(from).value, true);
            break;
        case CheckSection: {
            const auto& values = templateItem<EffectItemCheckSection>(from).values;
            // Only the first section's state is taken over; an empty list counts as off.
            made = std::make_unique<EffectItemCheckSection>(items, label, !values.empty() && values[0]);
            break;
        }
        case Text:
            made = std::make_unique<EffectItemText>(items, label, templateItem<EffectItemText>(from).text);
            break;
        case String:
        case ScriptCode:
        case ScriptString:
        case ScriptTable:
            // Four types share one item class, so the type code is passed on. Without it a table
            // would no longer be recognised by readValueList and writeValueList.
            made = std::make_unique<EffectItemString>(items, label, templateItem<EffectItemString>(from).value,
                                                      from.typeCode);
            break;
        case File:
            // The filter holds a caption and a pattern, each ended by a null character; the
            // literal's own terminator closes the list.
            made = std::make_unique<EffectItemFile>(
                items, label, System::FileName::expandedPath(templateItem<EffectItemFile>(from).path),
                L"AllFile (*.*)\0*.*\0");
            break;
        case Color:
        case ColorOptional: {
            const auto& color = templateItem<EffectItemColor>(from);
            // For the optional type, black stands for no colour. For the plain type, 0, 0, 0
            // remains black.
            const bool unset = from.typeCode == ColorOptional && color.red == 0 && color.green == 0 && color.blue == 0;
            made = std::make_unique<EffectItemColor>(items, label, color.red, color.green, color.blue, unset,
                                                     from.typeCode);
            break;
        }
        case Select: {
            const auto& select = templateItem<EffectItemSelect>(from);
            made = std::make_unique<EffectItemSelect>(items, label, select.value, select.listOwner);
            break;
        }
        case FontSelect: {
            const auto& font = templateItem<EffectItemFontSelect>(from);
            const wchar_t* family = nullptr;
            try {
                family = EffectItemFontSelect::getFontList().findName(font.value);
            } catch (const std::out_of_range&) {
                // The font list changed since; the copy takes the default family.
            }
            made = std::make_unique<EffectItemFontSelect>(items, label, family);
            break;
        }
        case ScriptFigureSelect: {
            const auto& figure = templateItem<EffectItemFigureSelect>(from);
            // A negative index means the figure was not in the list and its name is in path.
            // makeFigureItem looks the name up again, so a figure listed since then is selected
            // normally.
            made = makeFigureItem(label, figure.index < 0 ? figure.path : figure.getName());
            break;
        }
        case Data:
            // Only the size is taken from the template, not its bytes.
            made = std::make_unique<EffectItemData>(items, label, templateItem<EffectItemData>(from).bytes.size(),
                                                    nullptr);
            break;
        case Folder:
            made = std::make_unique<EffectItemFolder>(items, label, templateItem<EffectItemFolder>(from).path);
            break;
        case NumberGroup:
            // Resolved again here, so the group links this copy's tracks.
            createTrackGroupItem(key, label);
            // createTrackGroupItem has stored its item itself, or made none. Going on to the
            // emplace below would store a null pointer, which later lookups would dereference.
            continue;
        case GroupLabel: {
            auto item = std::make_unique<EffectItemGroupLabel>(items, label);
            item->hidden = from.hidden;
            made = std::move(item);
            break;
        }
        case Separator: made = std::make_unique<EffectItemSeparator>(items, label); break;
        // A template type without a case ends the copy with an exception, so a new type needs a
        // case here.
        default: throw System::makeException("Effect::ScriptEffect::shareResource", "not implement.");
        }
        // The key is the template's own, since lookups such as "track0" or "@local x" depend on
        // it.
        scriptItems.emplace(key, std::move(made));
    }
}

std::unique_ptr<EffectItem> ScriptEffect::makeFigureItem(const std::wstring& label, const std::wstring& figure)
{
    const System::SelectList& list = Resource::FigureList::getNameList();
    // An empty name is never looked up; it passes null to the item instead of a name.
    const bool listed = !figure.empty() && list.containsName(figure);
    auto item = std::make_unique<EffectItemFigureSelect>(items, label, listed ? figure.c_str() : nullptr,
                                                         EffectItemType::ScriptFigureSelect);
    if (!figure.empty() && !listed) {
        // A figure name of no list entry is kept as it stands, as a file would be.
        item->index = -1;
        item->path = figure;
    }
    return item;
}

void ScriptEffect::createTrackGroupItem(const std::string& key, const std::wstring& label)
{
    std::vector<EffectItemNumber*> members = findTrackGroupMembers(key);
    // Fewer than two resolved tracks is no error: the tracks simply stay without a group.
    if (members.size() < 2) {
        return;
    }
    if (members.size() > 3) {
        throw System::makeException("Effect::ScriptEffect::createTrackGroupItem", "invalid track item name");
    }
    // The group gets plain pointers to tracks owned by scriptItems, so those tracks must stay in
    // the map as long as the group is used.
    scriptItems.emplace(key, std::make_unique<EffectItemNumberGroup>(items, label, members));
}

EffectItemNumber* ScriptEffect::findTrackItem(std::int32_t index) const
{
    static const char* const names[] = {"track0", "track1", "track2"};
    if (index < 0 || index > 2) {
        return nullptr;
    }
    const auto found = scriptItems.find(names[index]);
    // Gives null for a missing key and for a key whose item is not a number, so callers must test
    // the result.
    if (found == scriptItems.end() || found->second->typeCode != EffectItemType::Number) {
        return nullptr;
    }
    return &EffectItem::to<EffectItemNumber>(*found->second);
}

// Resolves names such as "x, y" to the items "@local x" and "@local y". The search ends at the
// first name that is empty, unknown or not a number, and what was found before it is kept:
// "x,y,?,z" gives x and y if "?" is unknown.
std::vector<EffectItemNumber*> ScriptEffect::findTrackGroupMembers(const std::string& list) const
{
    std::vector<EffectItemNumber*> members;
    std::size_t position = 0;
    // The <= lets the last piece through. For "x,y" its end is 3, so position becomes 4 and the
    // loop stops.
    while (position <= list.size()) {
        std::size_t end = list.find(',', position);
        if (end == std::string::npos) {
            end = list.size();
        }
        std::string name = list.substr(position, end - position);
        // A name also ends at a control character.
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (static_cast<unsigned char>(name[i]) < 0x20) {
                name.resize(i);
                break;
            }
        }
        const std::size_t first = name.find_first_not_of(' ');
        // Only spaces are trimmed, at both ends. Since first was found, the search for the last
        // character cannot fail.
        name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
        if (name.empty()) {
            break;
        }
        const auto found = scriptItems.find("@local " + name);
        if (found == scriptItems.end() || found->second->typeCode != EffectItemType::Number) {
            break;
        }
        members.push_back(&EffectItem::to<EffectItemNumber>(*found->second));
        position = end + 1;
    }
    // A single track does not make a group, so the result has either no members or at least two.
    if (members.size() < 2) {
        members.clear();
    }
    return members;
}

// Points count from 0 at the object's start, through its section boundaries, to its end. With two
// boundaries, points 0 to 3 exist; anything below or above takes the first or last value.
// context.object must be set.
float ScriptEffect::pointValue(const Render::RenderVideoTargetObject& context, const EffectItemNumber& item,
                               std::int32_t point) const
{
    const auto count = static_cast<std::int32_t>(item.points.size());
    const auto& offsets = context.object->frame.sectionOffsets;
    const auto middle = static_cast<std::int32_t>(offsets.size());
    // With fewer than two stored points the value is the same everywhere, so the first one answers
    // for each point.
    if (count < 2 || point <= 0) {
        return item.getPointValue(0);
    }
    if (point >= middle + 1) {
        return item.getPointValue(count - 1);
    }
    // The item stores one value for each point of the object, so it can be read directly, without
    // interpolation.
    if (count == middle + 2) {
        return item.getPointValue(point);
    }
    // The item has fewer or more values than the object has points, so it is evaluated at the
    // boundary's frame. Boundaries count from 0, hence point - 1: point 1 is boundary 0.
    return static_cast<float>(item.getValueAtFrame(context, context.object->frame.getPointFrame(point - 1)));
}

std::vector<float> ScriptEffect::getTrackPointValues(const Render::RenderVideoTargetObject& context, std::int32_t d,
                                                     std::int32_t n) const
{
    std::vector<float> values;
    // Values are grouped by point: d = 2 and n = 3 give track0 and track1 at point 0, then both at
    // points 1 and 2, six numbers in all. A count of 0 or less gives an empty list.
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < d; ++j) {
            const EffectItemNumber* track = findTrackItem(j);
            // A script without that track reads 0 there.
            values.push_back(track != nullptr ? pointValue(context, *track, i) : 0.0f);
        }
    }
    return values;
}

std::vector<float> ScriptEffect::getGroupPointValues(const Render::RenderVideoTargetObject& context,
                                                     const std::string& list, std::int32_t d, std::int32_t n) const
{
    const std::vector<EffectItemNumber*> members = findTrackGroupMembers(list);
    std::vector<float> values;
    // Too few tracks give an empty list, unlike getTrackPointValues, which fills with 0. The test
    // also keeps members[j] within range.
    if (d < 0 || static_cast<std::int32_t>(members.size()) < d) {
        return values;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < d; ++j) {
            values.push_back(pointValue(context, *members[j], i));
        }
    }
    return values;
}

EffectItem* ScriptEffect::findValueItem(const std::string& name) const
{
    // The name is tried as it stands first, so an exact key hides a local item of the same name.
    auto found = scriptItems.find(name);
    if (found == scriptItems.end()) {
        found = scriptItems.find("@local " + name);
    }
    return found != scriptItems.end() ? found->second.get() : nullptr;
}

std::vector<float> ScriptEffect::readValueList(const std::string& name) const
{
    std::vector<float> values;
    const EffectItem* item = findValueItem(name);
    if (item == nullptr || item->typeCode != EffectItemType::ScriptTable) {
        return values;
    }
    const std::string text = System::wideToUtf8(EffectItem::to<EffectItemString>(*item).value);
    std::size_t position = 0;
    while (position <= text.size()) {
        std::size_t end = text.find(',', position);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string piece = text.substr(position, end - position);
        float value = 0.0f;
        // Reading stops at the first piece that is not accepted as a number; the values before it
        // are still returned.
        if (!System::IniFile::readFloat(piece, value)) {
            break;
        }
        values.push_back(value);
        position = end + 1;
    }
    return values;
}

void ScriptEffect::writeValueList(const std::string& name, const std::vector<float>& values)
{
    EffectItem* item = findValueItem(name);
    // A missing item or one of another type is left alone, without an error.
    if (item == nullptr || item->typeCode != EffectItemType::ScriptTable) {
        return;
    }
    std::string text;
    // Large enough for any float in fixed notation: up to 39 digits, a sign, a point and two
    // decimals.
    char number[64];
    for (std::size_t i = 0; i < values.size(); ++i) {
        // "%1.2f" whatever the user's locale.
        const auto written = std::to_chars(number, number + sizeof number, static_cast<double>(values[i]),
                                           std::chars_format::fixed, 2);
        if (i > 0) {
            text += ',';
        }
        // to_chars writes no terminating null, so the end has to come from written.ptr. The values
        // 1.5 and -2 give "1.50,-2.00".
        text.append(number, written.ptr);
    }
    // The whole text is replaced, so an empty list leaves an empty text.
    EffectItem::to<EffectItemString>(*item).value = System::utf8ToWide(text);
}

}  // namespace Effect

/*
 * Lists, saves and applies effect presets, which are INI files in "%Preset%" named
 * effect.name.preset or effect.label.name.preset. Lookups use file name patterns and split the
 * hits at the dots again, because a wildcard can also span a dot. A save writes sections numbered
 * from the chosen effect, and a load walks them from the same starting point within an undo group.
 * Which items a save takes is decided by a target list, whose unchecked items are remembered in
 * the presetExclude of their effect's definition.
 */
#include "effect/EffectPresetManager.h"

#include <algorithm>
#include <filesystem>

#include "core/Exception.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItem.h"
#include "platform/os/PosixFile.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"

namespace Effect {

namespace {

// Bare file names matching the pattern in "%Preset%", in UTF-16 code-unit order.
std::vector<std::wstring> listPresetFiles(const std::wstring& pattern)
{
    const std::vector<System::File::Entry> entries = System::File::findFiles(
        System::FileName::expandedPath(L"%Preset%/" + pattern));
    std::vector<std::wstring> names;
    for (const System::File::Entry* entry : System::File::sortByName(entries)) {
        names.push_back(entry->path);
    }
    return names;
}

// The dot-separated parts of a name when it has exactly `count` of them, none empty.
bool splitParts(const std::wstring& name, std::size_t count, std::vector<std::wstring>& parts)
{
    // "Blur.Warm.Soft.preset" with a count of 4 gives Blur, Warm, Soft and preset; with a count of
    // 3 the fourth part makes it fail. An empty part, as in "Blur..preset", fails at once. After a
    // failure parts may hold leftovers, which the next call clears.
    parts.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = name.find(L'.', start);
        parts.push_back(name.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start));
        if (parts.back().empty() || parts.size() > count) {
            return false;
        }
        if (dot == std::wstring::npos) {
            break;
        }
        start = dot + 1;
    }
    return parts.size() == count;
}

bool exists(const std::wstring& path)
{
    // With the error code a failed lookup answers false instead of raising; a directory is no
    // preset either.
    std::error_code error;
    return std::filesystem::is_regular_file(Platform::Os::toFileSystemPath(path), error);
}

}  // namespace

std::vector<EffectPresetManager::PresetEntry> EffectPresetManager::getPresetList(const std::wstring& effect)
{
    std::vector<PresetEntry> list;
    std::vector<std::wstring> parts;
    // The pattern matches labelled and unlabelled presets alike, so the part count tells them
    // apart: "Blur.Warm.Soft.preset" has label Warm and name Soft, "Blur.Soft.preset" only the
    // name Soft. Files with more or fewer parts are skipped.
    for (const std::wstring& file : listPresetFiles(effect + L".*.preset")) {
        PresetEntry entry;
        if (splitParts(file, 4, parts)) {
            entry.label = parts[1];
            entry.name = parts[2];
        } else if (splitParts(file, 3, parts)) {
            entry.name = parts[1];
        } else {
            continue;
        }
        entry.path = System::FileName::expandedPath(L"%Preset%/" + file);
        list.push_back(std::move(entry));
    }
    return list;
}

std::vector<std::wstring> EffectPresetManager::getPresetLabelList(const std::wstring& effect)
{
    std::vector<std::wstring> labels;
    std::vector<std::wstring> parts;
    for (const std::wstring& file : listPresetFiles(effect + L".*.*.preset")) {
        // A label is listed once, at the place of its first file in name order.
        if (splitParts(file, 4, parts) && std::find(labels.begin(), labels.end(), parts[1]) == labels.end()) {
            labels.push_back(parts[1]);
        }
    }
    return labels;
}

// When several labels hold the same name, the first file in code-unit order wins; an empty result
// means that no labelled preset was found.
std::wstring EffectPresetManager::findPresetLabel(const std::wstring& effect, const std::wstring& name)
{
    std::vector<std::wstring> parts;
    for (const std::wstring& file : listPresetFiles(effect + L".*." + name + L".preset")) {
        if (splitParts(file, 4, parts)) {
            return parts[1];
        }
    }
    return {};
}

std::wstring EffectPresetManager::getPresetPath(const std::wstring& effect, const std::wstring& name,
                                                const std::wstring& label)
{
    return System::FileName::expandedPath(L"%Preset%/" + effect + (label.empty() ? L"" : L"." + label) + L"." + name
                                          + L".preset");
}

// Resolves a reference such as "Soft" or "Warm.Soft" to an existing file. One with a label is
// looked up under that label alone; one without tries the unlabelled file first and then the first
// label that has the name. An empty result means not found.
std::wstring EffectPresetManager::findPresetFile(const std::wstring& effect, const std::wstring& reference)
{
    // The explicit length of 3 makes the NUL part of the searched set; without it the literal
    // would end there. A separator could lead the path out of "%Preset%".
    if (reference.find_first_of(std::wstring(L"/\\\0", 3)) != std::wstring::npos) {
        return {};
    }
    const std::size_t dot = reference.find(L'.');
    const std::wstring label = dot == std::wstring::npos ? std::wstring() : reference.substr(0, dot);
    const std::wstring name = dot == std::wstring::npos ? reference : reference.substr(dot + 1);
    std::wstring path = getPresetPath(effect, name, label);
    if (exists(path)) {
        return path;
    }
    if (!label.empty()) {
        return {};
    }
    // Wildcards in the name would widen the search beyond presets of that name.
    if (name.find_first_of(L"*?") != std::wstring::npos) {
        return {};
    }
    const std::wstring found = findPresetLabel(effect, name);
    if (found.empty()) {
        return {};
    }
    path = getPresetPath(effect, name, found);
    return exists(path) ? path : std::wstring();
}

}  // namespace Effect

namespace Effect {

namespace {

// Type codes from this one up are buttons, labels and separators: no value of their own.
constexpr std::uint8_t kFirstValuelessType = 199;

// The end of the effect's own range: an input effect takes its output along.
std::size_t ownRangeEnd(const Edit::Object& object, std::size_t position)
{
    // For an input at position 0 the range is 0 and 1, so the end is 2. It may lie past the list
    // when nothing follows the input, so callers have to compare with the list size. The position
    // itself must be valid.
    return object.effects.list[position]->kind == EffectKind::Input ? position + 2 : position + 1;
}

// Undoes the join in savePresetExclude: "A|B" gives A and B. Empty text gives one empty part.
std::vector<std::wstring> splitBar(const std::wstring& text)
{
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find(L'|', start);
        parts.push_back(text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
        if (bar == std::wstring::npos) {
            return parts;
        }
        start = bar + 1;
    }
}

void setItemsSectionCount(EffectBase& effect, std::int32_t count)
{
    for (EffectItem* item : effect.items) {
        item->setSectionCount(count);
    }
}

}  // namespace

EffectPresetTargetList EffectPresetManager::getTargetList(const Edit::Object& object, const EffectBase& effect)
{
    EffectPresetTargetList list;
    const std::size_t k = object.effects.findPosition(effect);
    if (k >= object.effects.list.size()) {
        return list;
    }
    const std::size_t end = ownRangeEnd(object, k);
    for (std::size_t j = k; j < object.effects.list.size(); ++j) {
        const EffectBase& at = *object.effects.list[j];
        // An effect name gets one target however often it occurs; its first occurrence decides the
        // items and inOwnRange.
        if (list.findTarget(at.name)) {
            continue;
        }
        EffectPresetTargetList::Target target;
        target.effectName = at.name;
        target.inOwnRange = j < end;
        std::vector<std::wstring> excluded;
        // If the definition lookup raises, excluded stays empty and the items start out checked.
        try {
            excluded = splitBar(object.effects.findDefine(at).presetExclude);
        } catch (const std::exception&) {
        }
        for (const EffectItem* item : at.items) {
            if (item->typeCode >= kFirstValuelessType) {
                continue;
            }
            target.items.push_back(
                {item->name, std::find(excluded.begin(), excluded.end(), item->name) == excluded.end()});
        }
        list.targets.push_back(std::move(target));
    }
    return list;
}

// Stores the unchecked item names of a target as one text: unchecked A and C give "A|C", and none
// gives an empty text that clears the former list. An effect that cannot be found is logged and
// does not stop the rest.
void EffectPresetManager::savePresetExclude(const EffectPresetTargetList& targets)
{
    auto* service = System::Singleton<EffectService>::getInstance();
    if (service == nullptr) {
        return;
    }
    for (const EffectPresetTargetList::Target& target : targets.targets) {
        std::wstring text;
        for (const EffectPresetTargetList::TargetItem& item : target.items) {
            if (!item.checked) {
                text += (text.empty() ? L"" : L"|") + item.itemName;
            }
        }
        try {
            service->findEffect(target.effectName).presetExclude = text;
        } catch (const std::exception& error) {
            System::Log::warn("Effect::EffectPresetManager::savePresetExclude", "%s", error.what());
        }
    }
}

bool EffectPresetManager::saveEffectPresetFile(const std::wstring& path, const Edit::Object& object,
                                               const EffectBase& effect, bool scopeAll,
                                               const EffectPresetTargetList& targets)
{
    const std::size_t i = object.effects.findPosition(effect);
    if (i >= object.effects.list.size()) {
        throw System::makeException("Effect::EffectPresetManager::saveEffectPresetFile", "invalid effect index");
    }
    // The minimum covers an input with nothing behind it, whose own range ends past the list.
    const std::size_t c =
        scopeAll ? object.effects.list.size() : std::min(ownRangeEnd(object, i), object.effects.list.size());
    // The file replaces the old one only once it is whole.
    System::IniFile::Save writer(path);
    writer.writeSection("Preset");
    writer.writeValue("target", std::string(scopeAll ? "all" : "self"));
    for (std::size_t j = i; j < c; ++j) {
        const EffectBase& at = *object.effects.list[j];
        if (!std::any_of(targets.targets.begin(), targets.targets.end(),
                         [&at](const EffectPresetTargetList::Target& t) { return t.effectName == at.name; })) {
            continue;
        }
        // Numbered from the chosen effect, not from the start of the list: with i = 2 the effect
        // at 3 becomes "Effect.1", so the preset also fits an object where the effect stands
        // elsewhere.
        writer.writeSection("Effect." + std::to_string(j - i));
        at.savePresetSectionParameter(writer, targets.getTarget(at.name));
    }
    writer.finish();
    return true;
}

// Applies the sections to the effects from start on: an effect of the same name is updated in
// place, a different name is added by its definition. The first one has to match, or the load
// raises. For "self", end bounds the loop; for "all", it marks where the list is cut.
void EffectPresetManager::loadEffectPresetFile(System::IniFile& file, const std::shared_ptr<Edit::Object>& object,
                                               std::size_t start, std::size_t end, bool scopeAll)
{
    constexpr const char* kPlace = "Effect::EffectPresetManager::loadEffectPresetFile";
    auto* undo = System::Singleton<Undo::UndoService>::getInstance();
    // The undo record has to be taken before effects are removed or loaded, or it would hold the
    // changed state.
    if (undo != nullptr) {
        undo->pushObjectEffect(object);
    }
    Edit::EffectManager& effects = object->effects;
    if (scopeAll) {
        // Effects behind the own range go first; the sections beyond it then add theirs anew.
        while (effects.list.size() > end) {
            object->removeEffect(*effects.list.back());
        }
    }
    const std::int32_t sections = object->frame.getSectionCount();
    std::size_t i = start;
    // With scopeAll the loop has no upper bound and ends at the first section number that the file
    // lacks.
    for (; scopeAll || i < end; ++i) {
        const std::string sectionName = "Effect." + std::to_string(i - start);
        if (!file.hasSection(sectionName)) {
            return;
        }
        const System::IniFile::SectionRef section = file.getSection(sectionName);
        const std::wstring name = section.getValue("effect.name").toString();
        if (i < effects.list.size() && name == effects.list[i]->name) {
            const std::shared_ptr<EffectBase> effect = effects.list[i];
            if (undo != nullptr) {
                undo->pushEffectUpdate(effect);
            }
            effect->loadIniSectionParameter(section);
            // The values may come from an object with another number of sections, so the items are
            // brought to this object's count.
            setItemsSectionCount(*effect, sections);
        } else if (i == start) {
            throw System::makeException(kPlace, "different top effect");
        } else {
            // The effect is fetched by the returned position and not by i, since the two need not
            // agree.
            const std::size_t placed = effects.setEffectByDefine(effects.findDefine(name));
            const std::shared_ptr<EffectBase> effect = effects.list.at(placed);
            effect->loadIniSectionParameter(section);
            setItemsSectionCount(*effect, sections);
        }
    }
    effects.normalizeEffects();
}

// Applies a preset to the chosen effect's object and to the objects that findSameEffectPairs
// returns, as one undo group. Without an edit service, object or effect it does nothing; a
// standard exception is logged and shown instead of reaching the caller.
void EffectPresetManager::loadMultiEffectPresetFile(const std::wstring& path,
                                                    const std::shared_ptr<Edit::Object>& object,
                                                    const std::shared_ptr<EffectBase>& effect)
{
    constexpr const char* kPlace = "Effect::EffectPresetManager::loadMultiEffectPresetFile";
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    if (edit == nullptr || !object || !effect) {
        return;
    }
    try {
        System::IniFile file;
        // The file and its target are checked before the edit begins, so a preset that fails here
        // leaves the project untouched.
        file.loadFileOrRaise(path, kPlace);
        const std::string target = file.getSection("Preset").getValue("target").text;
        if (target != "all" && target != "self") {
            throw System::makeException(kPlace, "invalid preset target");
        }
        const bool scopeAll = target == "all";
        // An applied preset is an edit like any other: the automatic backup must see it.
        Edit::beginEdit();
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.beginUndoGroup();
        section.markObjectEffectsChanged(object);
        const std::size_t k = object->effects.findPosition(*effect);
        if (k >= object->effects.list.size()) {
            throw System::makeException(kPlace, "invalid effect index");
        }
        const std::size_t end = ownRangeEnd(*object, k);
        // The pairs before anything changes: they are found by the effect at position k.
        std::vector<Edit::SceneView::EffectPair> pairs;
        if (section.scene) {
            pairs = section.scene->view.findSameEffectPairs(*object, *effect);
        }
        loadEffectPresetFile(file, object, k, end, scopeAll);
        for (const auto& [other, otherEffect] : pairs) {
            loadEffectPresetFile(file, other, k, end, scopeAll);
        }
    } catch (const std::exception& error) {
        // The update section is local to the try block, so it is already destroyed when the error
        // box opens.
        System::Log::warn(kPlace, "%s", error.what());
        if (const auto& show = effectHooks().showError) {
            show(L"プリセットの読み込みに失敗しました");
        }
    }
}

}  // namespace Effect

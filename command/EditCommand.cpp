/*
 * Brings alias files into the current scene as objects or effects. Both commands read the file
 * under size limits before they change anything, and a std::exception on the way ends in the same
 * error box. loadObjectAlias chooses between inserting one object and pasting a list, while
 * loadEffectAlias applies the file to an object and its matches and restores their effect lists if
 * one of them fails. The helpers report a missing scene or an empty list by throwing, so they have
 * to be called inside those try blocks.
 */
#include "command/EditCommand.h"

#include <algorithm>
#include <cwctype>
#include <exception>
#include <filesystem>
#include <limits>
#include <vector>

#include "core/Exception.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "dialog/ErrorBox.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "platform/os/PosixFile.h"
#include "project/EditService.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/ObjectAliasData.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"

namespace Edit {

namespace {

constexpr const wchar_t* LoadFailedText = L"エイリアスの読み込みに失敗しました";

// Far above any alias a user saves; a larger file is refused before it costs
// its size in memory.
constexpr std::uintmax_t AliasFileByteLimit = 64u << 20;
constexpr std::size_t AliasFileSectionLimit = 1000000;

// The limits have to be set before the load, since they are there to bound it.
void readAliasFile(System::IniFile& file, const std::wstring& path, const char* place)
{
    file.limits.fileBytes = AliasFileByteLimit;
    file.limits.sections = AliasFileSectionLimit;
    file.loadFileOrRaise(path, place);
}

// Judges by the last extension, not by the contents, and ignores case: "blur.EFFECT" counts as an
// effect alias.
bool isEffectAlias(const std::wstring& path)
{
    std::wstring extension = System::utf8ToWide(Platform::Os::toFileSystemPath(path).extension().string());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](wchar_t c) { return wchar_t(std::towlower(std::wint_t(c))); });
    return extension == L".effect";
}

// Callers add or subtract in 64 bits and narrow here, so a sum past the range stops at its end
// instead of overflowing: 2147483000 + 8000 becomes 2147483647.
std::int32_t clampToInt(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// Throws when there is no service or no current scene, so callers can use the result without
// further checks.
EditService& editService()
{
    auto* edit = System::Singleton<EditService>::getInstance();
    if (edit == nullptr || !edit->getCurrentScene()) {
        throw System::makeException("Edit::EditCommand", "no current scene.");
    }
    return *edit;
}

void insertOneObject(System::IniFile& file, bool effectAlias, std::int32_t layer, std::int32_t frame)
{
    // The section is a local that lives until the function returns, so the insert, its undo record
    // and the focus change fall within the same one.
    UpdateSection section = editService().beginUpdateSection();
    section.objectsChanged = true;
    section.objectChanged = true;
    section.timePanelChanged = true;
    section.beginUndoGroup();
    Scene& scene = *section.scene;
    // The wanted length shrinks as the timeline zoom grows, by integer division: zoom 100 asks for
    // 8000 frames, zoom 300 for 2666.
    const std::int32_t end = clampToInt(std::int64_t(frame) + 800000 / scene.view.zoom.getValue());
    const auto object = effectAlias ? scene.layers.loadObjectAliasFileEffect(file, layer, frame, end)
                                    : scene.layers.loadObjectAliasFile(file, layer, frame, end, true);
    // The record needs the created object, so it follows the load; without an undo service the
    // object is inserted unrecorded.
    if (auto* undo = System::Singleton<Undo::UndoService>::getInstance()) {
        undo->pushObjectCreate(object);
    }
    if (scene.view.focusObject != object) {
        scene.view.focusObject = object;
        section.focusChanged = true;
    }
}

void pasteObjectList(System::IniFile& file, std::int32_t layer, std::int32_t frame)
{
    const auto buffer = LayerObjectManager::loadObjectAliasFileToObjectList(file);
    // Neither "Object" nor numbered sections: nothing the user could have saved.
    if (buffer->objects.empty()) {
        throw System::makeException("Edit::EditCommand::loadObjectAlias", "no object section.");
    }
    // The offsets below are taken from this range, so it has to be computed first. For objects
    // starting at layer 2 and frame 100, dropped at layer 5 and frame 40, they are 3 and -60.
    buffer->range.calculate(buffer->objects);
    const std::int32_t layerOffset = clampToInt(std::int64_t(layer) - buffer->range.minLayer);
    std::int32_t frameOffset = clampToInt(std::int64_t(frame) - buffer->range.startFrame);
    // Every refusal moves the offset past an object, so the search ends.
    while (!buffer->canPasteAt(layerOffset, frameOffset)) {
    }
    buffer->paste(layerOffset, frameOffset);
}

// An object's effect list as it was before the alias, put back when the alias fails.
struct SavedEffects {
    std::shared_ptr<Object> object;
    // Copies the pointers, not the effects, so putting it back restores which effects the object
    // has and their order.
    std::vector<std::shared_ptr<Effect::EffectBase>> list;
    bool controlObject;
};

}  // namespace


void EditCommand::loadObjectAlias(const std::wstring& path, std::int32_t layer, std::int32_t frame)
{
    static const char* place = "Edit::EditCommand::loadObjectAlias";
    System::Log::infoW(place, L"load object [%s] layer=%d frame=%d", path.c_str(), layer, frame);
    try {
        System::IniFile file;
        readAliasFile(file, path, place);
        const bool effectAlias = isEffectAlias(path);
        // The extension is tested first, so an effect file becomes one new object whatever
        // sections it has. Other files count as a single object when they have an "Object"
        // section, else as a list.
        if (effectAlias || file.hasSection("Object")) {
            insertOneObject(file, effectAlias, layer, frame);
        } else {
            pasteObjectList(file, layer, frame);
        }
    } catch (const std::exception&) {
        Dialog::postError(L"%s", LoadFailedText);
    }
}

void EditCommand::loadEffectAlias(const std::shared_ptr<Object>& object, const std::wstring& path,
                                  Effect::EffectBase* reference, bool flag)
{
    static const char* place = "Edit::EditCommand::loadEffectAlias";
    if (!object) {
        return;
    }
    System::Log::infoW(place, L"load effect [%s] layer=%d frame=%d", path.c_str(), object->layer,
                       object->frame.start);
    try {
        System::IniFile file;
        readAliasFile(file, path, place);
        UpdateSection section = editService().beginUpdateSection();
        section.markObjectEffectsChanged(object);
        section.beginUndoGroup();
        Scene& scene = *section.scene;

        // The list's own shared pointer for the raw reference. A reference that is not in this
        // object's list leaves it null, and the command goes on as if none had been given; `flag`
        // then removes nothing from this object.
        std::shared_ptr<Effect::EffectBase> before;
        if (reference != nullptr) {
            const std::size_t position = object->effects.findPosition(*reference);
            if (position < object->effects.list.size()) {
                before = object->effects.list[position];
            }
        }
        std::vector<SceneView::EffectPair> targets{{object, before}};
        // With a reference, the other targets are pairs of an object and its effect matching that
        // reference; without one, objects of the same kind are taken.
        const auto others =
            before ? scene.view.findSameEffectPairs(*object, *before) : scene.view.findSameKindObjects(*object);
        targets.insert(targets.end(), others.begin(), others.end());

        auto* undo = System::Singleton<Undo::UndoService>::getInstance();
        std::vector<SavedEffects> saved;
        try {
            for (const auto& [target, matching] : targets) {
                if (undo != nullptr) {
                    undo->pushObjectEffect(target);
                }
                // Saved before the load, so the target on which the alias fails is among those put
                // back.
                saved.push_back({target, target->effects.list, target->effects.controlObject});
                target->loadEffectAliasFile(file, matching.get());
                // Removal waits until the alias is loaded, because the matching effect is passed
                // to the load as its reference.
                if (flag && matching) {
                    target->removeEffect(*matching);
                }
                target->effects.normalizeEffects();
            }
        } catch (...) {
            // Half an alias is no state the user asked for: every list goes back.
            for (const auto& item : saved) {
                item.object->effects.list = item.list;
                item.object->effects.controlObject = item.controlObject;
            }
            // Passes the failure to the outer handler, which shows the error box.
            throw;
        }
        for (const auto& item : saved) {
            // An alias can change whether the target is a control object. When it does, the ranges
            // kept for its layer are out of date and are marked for renewal; a target without a
            // layer entry is skipped.
            if (item.object->effects.controlObject != item.controlObject) {
                if (auto* entry = scene.layers.findEntry(item.object->layer)) {
                    entry->rangesDirty = true;
                    section.objectsChanged = true;
                }
            }
        }
    } catch (const std::exception&) {
        Dialog::postError(L"%s", LoadFailedText);
    }
}

}  // namespace Edit

/*
 * Splits objects at a frame, trims them to the selected frame range and separates audio into
 * objects of its own. A cut does not shorten the object in place: cutInto puts new pieces on the
 * layer, and the caller then records the pieces it keeps as created and the object as deleted.
 * splitObject does this itself, while the four cut functions leave it to finishSlice, which also
 * sends unwanted pieces to the copy buffer. Until that recording starts, the pieces can be dropped
 * and the object stays whole.
 */
#include "command/EditCommand.h"

#include <algorithm>
#include <initializer_list>
#include <tuple>

#include "command/EditCommandSupport.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/EffectEvent.h"
#include "project/EditService.h"
#include "project/EffectManager.h"
#include "project/GroupIdMap.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/ObjectAliasData.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"

namespace Edit {

namespace {

constexpr std::int32_t SplitEvent = 3;
constexpr std::int32_t AudioTrackEvent = 6;

// Only the first effect can be the input; an empty list or a first effect of another kind gives
// null.
std::shared_ptr<Effect::EffectBase> inputEffectOf(const Object& object)
{
    const auto& list = object.effects.list;
    if (list.empty() || list.front()->kind != Effect::EffectKind::Input) {
        return nullptr;
    }
    return list.front();
}

// An object without an input effect gets no event. The event refers to the section and the object
// by plain pointers, so they need to live only as long as the call.
void sendEvent(UpdateSection& section, const std::shared_ptr<Object>& object, std::int32_t kind,
               Effect::EffectEvent::Argument argument)
{
    const auto input = inputEffectOf(*object);
    if (!input) {
        return;
    }
    Effect::EffectEvent event;
    event.kind = kind;
    event.scope = &section;
    event.object = object.get();
    event.effect = input;
    event.argument = argument;
    input->onEffectEvent(event);
}

// The new piece's input receives the event, and the source travels along as the argument, so the
// receiver can reach the object it was cut from.
void sendSplitEvent(UpdateSection& section, const std::shared_ptr<Object>& piece, Object& source)
{
    Effect::EffectEvent::Argument argument{};
    argument.pointer = &source;
    sendEvent(section, piece, SplitEvent, argument);
}

// The piece starts with the same layer and frames as the object, overlapping it. The position is
// used at once, before another insertion can shift it.
std::shared_ptr<Object> addPiece(LayerObjectManager& layers, const Object& object)
{
    const std::size_t position = layers.addObject(object.layer, object.frame.start, object.frame.end);
    return layers.findEntry(object.layer)->objects[position];
}

// The pieces of one or two cuts, in frame order, and the intermediate piece
// that the second cut divided. None of them is recorded for undo yet.
struct Pieces {
    EditCommand::ObjectList parts;
    EditCommand::ObjectList temporaries;

    // Marking is enough here, as no undo record mentions these pieces yet. The intermediate piece
    // is included because it is no longer among the parts.
    void dropAll(UpdateSection& section) const
    {
        for (const auto* list : {&parts, &temporaries}) {
            for (const auto& piece : *list) {
                EditCommand::markDeleted(section, *piece);
            }
        }
    }
};

// Cuts the object before each frame (rising) and tells each new piece's
// input which object it came from. On a failed or raising cut no piece is
// left on the timeline and the object is as it was.
bool cutInto(UpdateSection& section, const std::shared_ptr<Object>& object, std::initializer_list<std::int32_t> frames,
             Pieces& pieces)
{
    // For an object at 0 to 299 cut at 100 and 200, the first pass gives 0 to 99 and 100 to 299.
    // The second divides the latter into 100 to 199 and 200 to 299, moves it to the temporaries
    // and leaves three parts in frame order.
    auto& layers = section.scene->layers;
    std::shared_ptr<Object> rest = object;
    try {
        for (const std::int32_t frame : frames) {
            auto left = addPiece(layers, *object);
            auto right = addPiece(layers, *object);
            // Listed before the split is tried, so dropAll also reaches a pair whose split fails
            // or raises.
            pieces.parts.push_back(left);
            pieces.parts.push_back(right);
            if (!rest->splitAtFrame(frame, left, right, layers)) {
                pieces.dropAll(section);
                return false;
            }
            // The source is the piece just divided, so on a second cut it is the intermediate
            // piece and not the original object.
            sendSplitEvent(section, left, *rest);
            sendSplitEvent(section, right, *rest);
            if (rest != object) {
                // The piece just divided is replaced by its two halves.
                auto position = std::find(pieces.parts.begin(), pieces.parts.end(), rest);
                pieces.temporaries.push_back(rest);
                pieces.parts.erase(position);
            }
            // The next cut divides the right-hand piece, which is why the frames have to rise.
            rest = right;
        }
    } catch (...) {
        pieces.dropAll(section);
        throw;
    }
    return true;
}

// Keeps the flagged pieces in the object's place and its group, sends the
// others to the copy buffer, and hands the focus to the given piece.
void finishSlice(UpdateSection& section, const std::shared_ptr<Object>& object, const Pieces& pieces,
                 std::initializer_list<bool> keep, std::size_t focus)
{
    auto& edit = CommandSupport::editService("Edit::EditCommand::finishSlice");
    // Copied before anything is recorded: a copy that raises leaves the object whole.
    ObjectAliasData copies;
    try {
        std::size_t i = 0;
        // The flags match the parts by position without a bounds check: two flags for one cut,
        // three for two cuts.
        for (const bool kept : keep) {
            if (!kept) {
                copies.pushObject(*pieces.parts[i]);
            }
            ++i;
        }
    } catch (...) {
        pieces.dropAll(section);
        throw;
    }
    auto* undo = CommandSupport::undoService();
    EditCommand::ObjectList kept;
    // The intermediate piece is removed with the unwanted ones, but it is neither copied nor
    // recorded.
    EditCommand::ObjectList dropped = pieces.temporaries;
    std::size_t i = 0;
    for (const bool keepPiece : keep) {
        (keepPiece ? kept : dropped).push_back(pieces.parts[i++]);
    }
    // Unwanted pieces need no record, since they appear and vanish within the same step. The
    // object's deletion is recorded before markDeleted overwrites its layer.
    if (undo != nullptr) {
        for (const auto& piece : kept) {
            undo->pushObjectCreate(piece);
        }
        undo->pushObjectDelete(object);
    }
    if (object->group) {
        for (const auto& piece : kept) {
            if (undo != nullptr) {
                undo->pushObjectGroup(piece);
            }
            piece->setGroup(object->group);
        }
    }
    // The index must name a kept piece, or the focus would land on an object that is marked
    // deleted just below.
    EditCommand::handOverFocus(section, object, pieces.parts[focus]);
    auto& buffer = edit.copyBuffer.objects;
    // Appends, so that trimming several objects collects all their cut parts. Whoever wants a
    // fresh buffer clears it beforehand, as trimObject does.
    buffer.insert(buffer.end(), copies.objects.begin(), copies.objects.end());
    EditCommand::markDeleted(section, *object);
    for (const auto& piece : dropped) {
        EditCommand::markDeleted(section, *piece);
    }
}

bool canSeparate(const EditCommand::ObjectList& targets)
{
    // Separation needs exactly one object, whose input and second effect both carry video and
    // audio. The size tests come first because list[0] and list[1] are read directly.
    if (targets.size() != 1) {
        return false;
    }
    const auto& list = targets.front()->effects.list;
    if (list.size() < 2) {
        return false;
    }
    auto& input = *list[0];
    return input.kind == Effect::EffectKind::Input && input.media == Effect::EffectMedia::VideoAudio
           && list[1]->media == Effect::EffectMedia::VideoAudio && input.getAudioTrackInfo(0) != 0;
}

}  // namespace

// The frame is the first one removed: cutting 0 to 99 at 60 keeps 0 to 59 and copies 60 to 99.
// Like its siblings, it returns false with the object unchanged when the cut fails.
bool EditCommand::cutTail(UpdateSection& section, const std::shared_ptr<Object>& object, std::int32_t frame)
{
    Pieces pieces;
    if (!cutInto(section, object, {frame}, pieces)) {
        return false;
    }
    finishSlice(section, object, pieces, {true, false}, 0);
    return true;
}

// The frame is the first one kept. The kept piece stays at its place on the timeline; moving it
// back is up to the caller.
bool EditCommand::cutHead(UpdateSection& section, const std::shared_ptr<Object>& object, std::int32_t frame)
{
    Pieces pieces;
    if (!cutInto(section, object, {frame}, pieces)) {
        return false;
    }
    finishSlice(section, object, pieces, {false, true}, 1);
    return true;
}

// Removes a up to but not including b: for 0 to 99 with 20 and 40, the pieces 0 to 19 and 40 to 99
// remain and a focus on the object goes to the later one. a must be less than b.
bool EditCommand::cutMiddle(UpdateSection& section, const std::shared_ptr<Object>& object, std::int32_t a,
                            std::int32_t b)
{
    Pieces pieces;
    if (!cutInto(section, object, {a, b}, pieces)) {
        return false;
    }
    finishSlice(section, object, pieces, {true, false, true}, 2);
    return true;
}

// The reverse of cutMiddle: the frames from a to just before b stay and both ends go to the copy
// buffer.
bool EditCommand::keepMiddle(UpdateSection& section, const std::shared_ptr<Object>& object, std::int32_t a,
                             std::int32_t b)
{
    Pieces pieces;
    if (!cutInto(section, object, {a, b}, pieces)) {
        return false;
    }
    finishSlice(section, object, pieces, {false, true, false}, 1);
    return true;
}

void EditCommand::splitObject(std::int32_t frame)
{
    static const char* place = "Edit::EditCommand::splitObject";
    auto& edit = CommandSupport::editService(place);
    const auto targets = getTargetObjects(*edit.getCurrentScene());
    if (targets.empty()) {
        return;
    }
    System::Log::info(place, "split object num=%d frame=%d", int(targets.size()), frame);
    UpdateSection section = edit.beginUpdateSection();
    section.objectsChanged = true;
    section.timePanelChanged = true;
    section.objectChanged = true;
    section.beginUndoGroup();
    // Pushed before the loop, because handOverFocus may change the focus in it.
    recordFocus(section);
    auto* undo = CommandSupport::undoService();
    // Kept across the whole loop, so that halves of different objects from one old group meet
    // again in the same new group on their side.
    GroupIdMap leftGroups;
    GroupIdMap rightGroups;
    for (const auto& object : targets) {
        // The start must lie strictly before the frame so that the left piece has at least one
        // frame. A frame equal to the end is allowed and leaves a right piece of one frame.
        if (!(object->frame.start < frame && frame <= object->frame.end)) {
            continue;
        }
        Pieces pieces;
        if (!cutInto(section, object, {frame}, pieces)) {
            // A failed cut has already dropped its pieces, so the loop simply goes on with the
            // next object.
            continue;
        }
        const auto& left = pieces.parts[0];
        const auto& right = pieces.parts[1];
        if (undo != nullptr) {
            undo->pushObjectCreate(left);
            undo->pushObjectCreate(right);
        }
        if (object->group) {
            // The halves of one group form two new groups, one a side.
            for (auto [piece, groups] : {std::tuple{left, &leftGroups}, std::tuple{right, &rightGroups}}) {
                const std::int32_t number = groups->getNumber(*object->group);
                if (undo != nullptr) {
                    undo->pushObjectGroup(piece);
                }
                piece->setGroup(groups->getGroup(number));
            }
        }
        if (undo != nullptr) {
            // Recorded while the object still has its layer, as markDeleted sets that to −1.
            undo->pushObjectDelete(object);
        }
        markDeleted(section, *object);
        handOverFocus(section, object, right);
    }
    // A selection would still hold the objects that were just replaced.
    edit.clearSelection(false);
}

bool EditCommand::canSplitObject(std::int32_t frame)
{
    auto* edit = System::Singleton<EditService>::getInstance();
    if (edit == nullptr || !edit->getCurrentScene()) {
        return false;
    }
    const auto targets = getTargetObjects(*edit->getCurrentScene());
    // The same range test as in splitObject; change both together.
    return std::any_of(targets.begin(), targets.end(), [frame](const std::shared_ptr<Object>& object) {
        return object->frame.start < frame && frame <= object->frame.end;
    });
}

void EditCommand::trimObject()
{
    static const char* place = "Edit::EditCommand::trimObject";
    auto& edit = CommandSupport::editService(place);
    auto& view = edit.getCurrentScene()->view;
    // With no selected range both fields are −1 and there is nothing to trim to.
    if (view.selectedFrameStart < 0 || view.selectedFrameEnd < 0) {
        return;
    }
    const std::int32_t a = view.selectedFrameStart;
    // Turns the inclusive end into the first frame after the range: 10 to 19 gives a = 10 and b =
    // 20. The sum is made in 64 bits and capped at one past the last allowed frame.
    const std::int32_t b = std::int32_t(std::min<std::int64_t>(std::int64_t(view.selectedFrameEnd) + 1,
                                                               LayerObjectManager::MaxFrame + 1));
    const auto targets = getTargetObjects(*edit.getCurrentScene());
    if (targets.empty()) {
        return;
    }
    System::Log::info(place, "clip object num=%d", int(targets.size()));
    // Cleared only once the trim is sure to go ahead, so an early return leaves the earlier
    // contents in place.
    edit.copyBuffer.objects.clear();
    bool rangeReset = false;
    std::shared_ptr<Scene> scene;
    {
        // The inner scope ends the update section before the range listeners are told; the scene
        // pointer lives outside it for that call.
        UpdateSection section = edit.beginUpdateSection();
        section.markTimingChanged();
        section.beginUndoGroup();
        recordFocus(section);
        scene = section.scene;
        struct Place {
            std::int32_t layer;
            std::int32_t start;
            std::int32_t end;
        };
        std::vector<Place> places;
        for (const auto& object : targets) {
            // Copied first, because the cut marks the object deleted and its layer becomes −1.
            const Place span{object->layer, object->frame.start, object->frame.end};
            // True when the range starts inside the object with at least one frame before it.
            // Objects wholly inside or wholly outside the range meet neither test and stay
            // untouched.
            const bool overStart = span.start < a && a <= span.end;
            const bool overEnd = span.start < b && b <= span.end;
            if (overStart && overEnd) {
                places.push_back(span);
                keepMiddle(section, object, a, b);
            } else if (overStart) {
                // Only a trimmed head leaves the kept piece starting too late, so only these
                // places are noted for the move below. A trimmed tail keeps its start.
                places.push_back(span);
                cutHead(section, object, a);
            } else if (overEnd) {
                cutTail(section, object, b);
            }
        }
        edit.clearSelection(false);
        auto& layers = scene->layers;
        // The cuts have only set flags on the layers, so the lists are brought up to date before
        // the kept pieces are searched for in them.
        layers.updateLayerObjectList();
        auto* undo = CommandSupport::undoService();
        for (const auto& span : places) {
            auto* entry = layers.findEntry(span.layer);
            const auto kept = entry != nullptr ? entry->findNearestObject(span.start, span.end) : nullptr;
            if (!kept) {
                continue;
            }
            if (undo != nullptr) {
                undo->pushObjectUpdate(kept);
            }
            // The end is worked out first, while the old start is still there to give the length.
            // An object at 0 to 99 trimmed to 30 to 59 ends up at 0 to 29.
            kept->frame.end = span.start + (kept->frame.end - kept->frame.start);
            kept->frame.start = span.start;
            markMoved(section, *kept);
        }
        rangeReset = resetSelectedFrameRange(*scene);
    }
    if (rangeReset) {
        tellSelectedFrameRange(*scene);
    }
}

// Makes one copy of the object for each audio track, on layers that are free over its frames, and
// changes the effects of the copies and of the object. Undoing takes creation records for the
// copies and an effect record for the object.
void EditCommand::separateAudioObject()
{
    static const char* place = "Edit::EditCommand::separateAudioObject";
    auto& edit = CommandSupport::editService(place);
    const auto targets = getTargetObjects(*edit.getCurrentScene());
    if (!canSeparate(targets)) {
        return;
    }
    const auto& object = targets.front();
    System::Log::info(place, "separate audio layer=%d", object->layer);
    UpdateSection section = edit.beginUpdateSection();
    section.objectsChanged = true;
    section.markObjectEffectsChanged(object);
    section.beginUndoGroup();
    auto* undo = CommandSupport::undoService();
    auto& layers = section.scene->layers;
    const std::int32_t tracks = std::max(1, object->effects.list.front()->getAudioTrackInfo(1));
    std::int32_t layer = object->layer;
    for (std::int32_t track = 0; track < tracks; ++track) {
        // The object itself occupies its own layer, so the first copy lands at least one layer
        // further on.
        while (layers.getEntry(layer).findNearestObject(object->frame.start, object->frame.end)) {
            ++layer;
        }
        // Copied before the object is filed, so a copy that raises leaves nothing behind.
        EffectManager effects;
        object->effects.copyTo(effects);
        const std::size_t position = layers.addObject(layer, object->frame.start, object->frame.end);
        const auto audio = layers.findEntry(layer)->objects[position];
        audio->clipping = object->clipping;
        audio->camera = object->camera;
        audio->groupControl = object->groupControl;
        audio->name = object->name;
        audio->frame.sectionOffsets = object->frame.sectionOffsets;
        audio->effects.list = std::move(effects.list);
        audio->effects.controlObject = effects.controlObject;
        if (undo != nullptr) {
            undo->pushObjectCreate(audio);
        }
        // With a single track no event is sent. With more, each copy's input is told its track
        // number, counted from 0.
        if (tracks > 1) {
            Effect::EffectEvent::Argument argument{};
            argument.integer = track;
            sendEvent(section, audio, AudioTrackEvent, argument);
        }
        // The effect record has to precede addEffect, which changes the list.
        if (undo != nullptr) {
            undo->pushObjectEffect(audio);
        }
        audio->addEffect(L"音声再生");
        audio->effects.normalizeEffects();
        // The new object is not filed yet; the next track's search starts past it.
        ++layer;
    }
    // The object's own effects change last, because each pass of the loop copies them; an effect
    // added earlier would end up in the copies.
    if (undo != nullptr) {
        undo->pushObjectEffect(object);
    }
    object->addEffect(L"標準描画");
    object->effects.normalizeEffects();
}

bool EditCommand::canSeparateAudioObject()
{
    auto* edit = System::Singleton<EditService>::getInstance();
    if (edit == nullptr || !edit->getCurrentScene()) {
        return false;
    }
    // Shares its test with separateAudioObject, so the query and the command agree. Without a
    // scene it answers false instead of throwing.
    return canSeparate(getTargetObjects(*edit->getCurrentScene()));
}

}  // namespace Edit

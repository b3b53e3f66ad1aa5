/*
 * Collects the records of one edit in a pending list and turns the changed ones into a step of the
 * current history. A caller opens a group, pushes records while the targets still hold their old
 * state, changes the targets and commits, which takes the after snapshots. Undo and redo move the
 * history's position and let the step's records write one of their two snapshots back inside an
 * update section. The text variants act only on a step confined to one effect item. The history is
 * borrowed, not owned, and without one a commit with changes still raises the modified flag.
 */
#include "project/undo/UndoService.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include "core/EventService.h"
#include "core/Exception.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "project/EditService.h"
#include "project/Layer.h"
#include "project/Object.h"
#include "project/undo/ColorSettingUndoUpdate.h"
#include "project/undo/EffectUndoUpdate.h"
#include "project/undo/LayerUndoCreateDelete.h"
#include "project/undo/LayerUndoMove.h"
#include "project/undo/LayerUndoUpdate.h"
#include "project/undo/ObjectUndoCreateDelete.h"
#include "project/undo/ObjectUndoEffect.h"
#include "project/undo/ObjectUndoFlag.h"
#include "project/undo/ObjectUndoGroup.h"
#include "project/undo/ObjectUndoLayerRange.h"
#include "project/undo/ObjectUndoSection.h"
#include "project/undo/ObjectUndoUpdate.h"
#include "project/undo/UndoHistory.h"
#include "project/undo/UndoItemTemplate.h"
#include "project/undo/UndoStep.h"

namespace Undo {

namespace {

using EffectRecord = UndoItemTemplate<Effect::EffectBase, Effect::EffectUndoUpdate>;

// Undo and redo call this before they move the position, so a missing edit service raises with the
// history untouched.
Edit::EditService& requireEditService(const char* place)
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    if (edit == nullptr) {
        throw System::makeException(place, "edit service is not created.");
    }
    return *edit;
}

}  // namespace

// Members are initialised in declaration order, so section_ and its parameter exist before the
// storage that is built on them.
UndoService::UndoService()
    : storage_(std::make_unique<System::Config::SectionStorage>(section_, Setting::getUserSettingStore()))
{
}

UndoService::~UndoService() = default;

// The returned reference stays valid while pending_ grows, because the vector moves only the
// owning pointers and not the records. It ends when the group is cleared or the record is dropped
// at commit.
template <class Record, class Target>
Record& UndoService::push(const std::shared_ptr<Target>& target)
{
    auto record = std::make_unique<Record>(target);
    auto& result = *record;
    pending_.push_back(std::move(record));
    return result;
}

// Groups do not nest: a second call before commit throws away the first group's records.
void UndoService::beginGroup()
{
    groupOpen_ = true;
    pending_.clear();
}

void UndoService::commit()
{
    groupOpen_ = false;
    // The changed records move to the front of the pending list, which keeps
    // its capacity for the next group; the step gets a list of exact size.
    std::size_t kept = 0;
    // With results no, yes, yes, record 1 moves to slot 0 and record 2 to slot 1, and kept ends at
    // 2. Push order survives, which undo and redo rely on.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        bool recordChanged = false;
        try {
            recordChanged = pending_[i]->commit();
        } catch (const std::exception& e) {
            // Only an effect whose item count changed since the push raises here.
            System::Log::error("Undo::UndoService::commit", "%s", e.what());
        }
        if (recordChanged) {
            if (kept != i) {
                pending_[kept] = std::move(pending_[i]);
            }
            ++kept;
        }
    }
    std::vector<std::unique_ptr<UndoItem>> records;
    records.reserve(kept);
    std::move(pending_.begin(), pending_.begin() + std::ptrdiff_t(kept), std::back_inserter(records));
    pending_.clear();
    // An edit that changed nothing leaves the redo steps and the modified flag as they were.
    if (records.empty()) {
        return;
    }
    if (history_ != nullptr) {
        auto& steps = history_->steps;
        // Steps in front of the position are redo steps, which a new edit makes obsolete. At
        // position 2 of 5 steps, two are dropped and the new one goes in front, giving 4 steps at
        // position 0.
        while (history_->position > 0) {
            steps.pop_front();
            --history_->position;
        }
        steps.push_front(UndoStep(std::move(records)));
        // The oldest steps fall off the back. With a limit of 0 the loop also removes the step
        // just pushed.
        const std::size_t limit = undoMax > 0 ? std::size_t(undoMax) : 0;
        while (steps.size() > limit) {
            steps.pop_back();
        }
    }
    if (!modified_) {
        setModified(true);
    }
}

// The record must not be null, since it is used before it is stored.
void UndoService::pushRecord(std::unique_ptr<UndoItem> record)
{
    record->storeBefore();
    pending_.push_back(std::move(record));
}

void UndoService::pushObjectUpdate(const std::shared_ptr<Edit::Object>& object)
{
    push<UndoItemTemplate<Edit::Object, Edit::ObjectUndoUpdate>>(object).storeBefore();
}

// No before snapshot is taken: layer -1 fills both parts, and commit later overwrites the after
// part from the object.
void UndoService::pushObjectCreate(const std::shared_ptr<Edit::Object>& object)
{
    auto& record = push<UndoItemTemplate<Edit::Object, Edit::ObjectUndoCreateDelete>>(object);
    record.before.layer = -1;
    record.after.layer = -1;
}

void UndoService::pushObjectDelete(const std::shared_ptr<Edit::Object>& object)
{
    auto& record = push<UndoItemTemplate<Edit::Object, Edit::ObjectUndoCreateDelete>>(object);
    // Must run while the object is still in its layer, as the snapshot is what undo writes back.
    record.storeBefore();
    record.after.layer = -1;
}

// As undo runs backwards, the effects' items are restored before the section points; redo restores
// the points first.
void UndoService::pushObjectSection(const std::shared_ptr<Edit::Object>& object)
{
    push<UndoItemTemplate<Edit::Object, Edit::ObjectUndoSection>>(object).storeBefore();
    for (const auto& effect : object->effects.list) {
        pushEffectUpdate(effect);
    }
}

void UndoService::pushObjectGroup(const std::shared_ptr<Edit::Object>& object)
{
    push<UndoItemTemplate<Edit::Object, Edit::ObjectUndoGroup>>(object).storeBefore();
}

void UndoService::pushObjectEffect(const std::shared_ptr<Edit::Object>& object)
{
    push<UndoItemTemplate<Edit::Object, Edit::ObjectUndoEffect>>(object).storeBefore();
}

void UndoService::pushObjectFlag(const std::shared_ptr<Edit::Object>& object)
{
    push<UndoItemTemplate<Edit::Object, Edit::ObjectUndoFlag>>(object).storeBefore();
}

void UndoService::pushObjectLayerRange(const std::shared_ptr<Edit::Object>& object)
{
    push<UndoItemTemplate<Edit::Object, Edit::ObjectUndoLayerRange>>(object).storeBefore();
}

void UndoService::pushEffectUpdate(const std::shared_ptr<Effect::EffectBase>& effect)
{
    push<EffectRecord>(effect).storeBefore();
}

void UndoService::pushLayerUpdate(const std::shared_ptr<Edit::Layer>& layer)
{
    push<UndoItemTemplate<Edit::Layer, Edit::LayerUndoUpdate>>(layer).storeBefore();
}

// Works like pushObjectCreate, with index -1 as the filler until commit stores the after part.
void UndoService::pushLayerCreate(const std::shared_ptr<Edit::Layer>& layer)
{
    auto& record = push<UndoItemTemplate<Edit::Layer, Edit::LayerUndoCreateDelete>>(layer);
    record.before.index = -1;
    record.after.index = -1;
}

void UndoService::pushLayerDelete(const std::shared_ptr<Edit::Layer>& layer)
{
    auto& record = push<UndoItemTemplate<Edit::Layer, Edit::LayerUndoCreateDelete>>(layer);
    record.storeBefore();
    record.after.index = -1;
}

void UndoService::pushLayerMove(const std::shared_ptr<Edit::Layer>& layer)
{
    push<UndoItemTemplate<Edit::Layer, Edit::LayerUndoMove>>(layer).storeBefore();
}

void UndoService::pushColorSetting(const std::shared_ptr<Component::ColorSetting>& setting)
{
    push<UndoItemTemplate<Component::ColorSetting, Component::ColorSettingUndoUpdate>>(setting).storeBefore();
}

// At position 0 of 3 steps this restores steps[0], the newest, and leaves position 1, so the next
// call takes steps[1].
void UndoService::undo()
{
    if (history_ == nullptr || history_->position >= history_->steps.size()) {
        return;
    }
    auto& edit = requireEditService("Undo::UndoService::undo");
    const UndoStep& step = history_->steps[history_->position];
    ++history_->position;
    System::Log::info("Undo::UndoService::undo", "Undo: %d", int(step.size()));
    Edit::UpdateSection section = edit.beginUpdateSection();
    section.objectChanged = true;
    section.timePanelChanged = true;
    // The property panel's text row re-reads its value, as after any other edit of an item.
    section.itemValuesChanged = true;
    // Runs from the last record to the first, so later changes are taken back before those they
    // may build on. Decrementing inside the test lets the unsigned index reach 0 without wrapping.
    for (std::size_t i = step.size(); i-- > 0;) {
        step.at(i).undo(section);
    }
    // The project now differs from the saved file, so closing must ask.
    setModified(true);
}

void UndoService::redo()
{
    if (history_ == nullptr || history_->position == 0) {
        return;
    }
    auto& edit = requireEditService("Undo::UndoService::redo");
    // The step to replay lies just in front of the position: from position 1 it becomes 0 and
    // steps[0] is redone.
    --history_->position;
    const UndoStep& step = history_->steps[history_->position];
    System::Log::info("Undo::UndoService::redo", "Redo: %d", int(step.size()));
    Edit::UpdateSection section = edit.beginUpdateSection();
    section.objectChanged = true;
    section.timePanelChanged = true;
    section.itemValuesChanged = true;
    for (std::size_t i = 0; i < step.size(); ++i) {
        step.at(i).redo(section);
    }
    setModified(true);
}

bool UndoService::canUndo() const
{
    return history_ != nullptr && history_->position < history_->steps.size();
}

bool UndoService::canRedo() const
{
    return history_ != nullptr && history_->position > 0;
}

// Both snapshots must be confined to the item, because either of them may be the one written back.
// The cast rejects records of other kinds, which share only the base class.
bool UndoService::isTextStep(const UndoStep& step, const Effect::EffectItem& item) const
{
    if (step.size() != 1) {
        return false;
    }
    const auto* record = dynamic_cast<const EffectRecord*>(&step.at(0));
    if (record == nullptr) {
        return false;
    }
    return record->before.hasOnlyEffectItem(*record->target, item)
           && record->after.hasOnlyEffectItem(*record->target, item);
}

void UndoService::undoText(const Effect::EffectItem& item)
{
    // The range test comes first, so the step is indexed only when one exists.
    if (history_ == nullptr || history_->position >= history_->steps.size()
        || !isTextStep(history_->steps[history_->position], item)) {
        return;
    }
    auto& edit = requireEditService("Undo::UndoService::undoText");
    const UndoStep& step = history_->steps[history_->position];
    ++history_->position;
    System::Log::info("Undo::UndoService::undoText", "UndoText: %d", int(step.size()));
    Edit::UpdateSection section = edit.beginUpdateSection();
    section.objectChanged = true;
    section.timePanelChanged = true;
    // The property panel's text row re-reads its value, as after any other edit of an item.
    section.itemValuesChanged = true;
    for (std::size_t i = step.size(); i-- > 0;) {
        step.at(i).undo(section);
    }
    setModified(true);
    // The text editor refreshes; the property panel is not rebuilt.
    section.effectsChanged = false;
    section.timePanelChanged = false;
    section.colorPanelChanged = false;
}

void UndoService::redoText(const Effect::EffectItem& item)
{
    // Testing for 0 first keeps position - 1 from wrapping to a huge index.
    if (history_ == nullptr || history_->position == 0
        || !isTextStep(history_->steps[history_->position - 1], item)) {
        return;
    }
    auto& edit = requireEditService("Undo::UndoService::redoText");
    --history_->position;
    const UndoStep& step = history_->steps[history_->position];
    System::Log::info("Undo::UndoService::redoText", "Redo: %d", int(step.size()));
    Edit::UpdateSection section = edit.beginUpdateSection();
    section.objectChanged = true;
    section.timePanelChanged = true;
    section.itemValuesChanged = true;
    for (std::size_t i = 0; i < step.size(); ++i) {
        step.at(i).redo(section);
    }
    setModified(true);
    // Cleared after the records have run, since their restores may have raised these flags.
    section.effectsChanged = false;
    section.timePanelChanged = false;
    section.colorPanelChanged = false;
}

// Listeners hear only real changes of the flag. It is stored before the call, so a listener that
// asks isModified gets the new value.
void UndoService::setModified(bool modified)
{
    if (modified == modified_) {
        return;
    }
    modified_ = modified;
    if (auto* events = System::Singleton<Event::EventService>::getInstance()) {
        events->modifiedListeners.call(modified);
    }
}

// Null turns undo and redo off. The pending list is not touched, so a group left open would commit
// into the new history.
void UndoService::setHistory(UndoHistory* history)
{
    history_ = history;
}

}  // namespace Undo

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Config.h"
#include "project/undo/UndoItem.h"

namespace Component {
class ColorSetting;
}
namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect
namespace Edit {
class Object;
struct Layer;
}  // namespace Edit

namespace Undo {

class UndoHistory;
class UndoStep;

// The undo and redo history of the project: always that of the current scene.
// An undoable edit opens a group, pushes one record per thing it is about to
// change, changes them and commits; the records that really changed become one
// new step. Also owns the project-modified flag. Interface thread only.
class UndoService {
public:
    UndoService();
    ~UndoService();
    UndoService(const UndoService&) = delete;
    UndoService& operator=(const UndoService&) = delete;

    // Opens a group, discarding records pushed so far.
    void beginGroup();
    // A record raising at its commit (an effect whose item count changed) is
    // logged and dropped; the others still form the step.
    void commit();

    // Each takes the before snapshot now.
    void pushObjectUpdate(const std::shared_ptr<Edit::Object>& object);
    // For an object just created or about to be created.
    void pushObjectCreate(const std::shared_ptr<Edit::Object>& object);
    // For an object about to be deleted.
    void pushObjectDelete(const std::shared_ptr<Edit::Object>& object);
    // The section points, then every effect's items.
    void pushObjectSection(const std::shared_ptr<Edit::Object>& object);
    void pushObjectGroup(const std::shared_ptr<Edit::Object>& object);
    void pushObjectEffect(const std::shared_ptr<Edit::Object>& object);
    void pushObjectFlag(const std::shared_ptr<Edit::Object>& object);
    void pushObjectLayerRange(const std::shared_ptr<Edit::Object>& object);
    void pushEffectUpdate(const std::shared_ptr<Effect::EffectBase>& effect);
    void pushLayerUpdate(const std::shared_ptr<Edit::Layer>& layer);
    // For a layer just inserted.
    void pushLayerCreate(const std::shared_ptr<Edit::Layer>& layer);
    // For a layer about to be removed.
    void pushLayerDelete(const std::shared_ptr<Edit::Layer>& layer);
    void pushLayerMove(const std::shared_ptr<Edit::Layer>& layer);
    // A record of a kind the model does not know (the edit commands' focus);
    // takes its before snapshot now.
    void pushRecord(std::unique_ptr<UndoItem> record);
    // A new handle for every record.
    void pushColorSetting(const std::shared_ptr<Component::ColorSetting>& setting);

    // A record raising while it restores leaves the position moved, skips the
    // later records and passes the error on.
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    // Only when the next step holds one effect record whose changed items are all that item.
    void undoText(const Effect::EffectItem& item);
    void redoText(const Effect::EffectItem& item);

    void setModified(bool modified);
    bool isModified() const { return modified_; }
    bool isGroupOpen() const { return groupOpen_; }
    // The edit service's call whenever it makes a scene current.
    void setHistory(UndoHistory* history);
    UndoHistory* getHistory() const { return history_; }
    std::size_t getPendingCount() const { return pending_.size(); }

    // The most steps a scene keeps; 0 or below keeps none.
    std::int32_t undoMax = 100;

private:
    template <class Record, class Target>
    Record& push(const std::shared_ptr<Target>& target);
    bool isTextStep(const UndoStep& step, const Effect::EffectItem& item) const;

    System::Config::Section section_{"Undo"};
    System::Config::Int undoMaxParameter_{section_, "UndoMax", undoMax, 100};
    std::unique_ptr<System::Config::SectionStorage> storage_;
    UndoHistory* history_ = nullptr;
    std::vector<std::unique_ptr<UndoItem>> pending_;
    bool modified_ = false;
    bool groupOpen_ = false;
};

}  // namespace Undo

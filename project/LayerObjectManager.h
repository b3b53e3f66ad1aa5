#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/IniFile.h"
#include "project/Layer.h"

namespace Edit {

class GroupIdMap;
class ObjectAliasData;
class Object;

// A scene's layers and the objects filed on them. Changing operations mark
// entries dirty; updateLayerObjectList files them again.
class LayerObjectManager {
public:
    // Layer indexes and frames are bounded so that files, aliases and
    // plug-ins cannot make the table huge, and any sum or difference of two
    // frames fits in 32 bits.
    static constexpr std::int32_t MaxLayerIndex = 9999;
    static constexpr std::int32_t MaxFrame = (1 << 30) - 1;
    // A layer range of 0 acts on every following layer.
    static constexpr std::int32_t AllLayers = 1000000;

    struct ControlRange {
        std::int32_t start;
        std::int32_t end;
        std::int32_t layerCount;
    };

    struct LayerEntry {
        explicit LayerEntry(std::int32_t index);

        // First object whose end is not before the frame.
        std::size_t lowerBoundByEnd(std::int32_t frame) const;
        // First object whose start is after the frame.
        std::size_t upperBoundByStart(std::int32_t frame) const;
        std::shared_ptr<Object> getObjectAt(std::int32_t frame) const;
        // The object nearest to the interval's middle; a tie keeps the earlier one.
        std::shared_ptr<Object> findNearestObject(std::int32_t from, std::int32_t to) const;
        void removeObject(const Object& object);
        void resetLayer();

        std::vector<std::shared_ptr<Object>> objects;
        bool sortDirty = false;
        bool removeDirty = false;
        bool rangesDirty = false;
        std::shared_ptr<Layer> layer;
        std::vector<ControlRange> controlRanges;
    };

    using ControlRangeCallback = std::function<void(std::int32_t start, std::int32_t end, bool last)>;

    LayerObjectManager();
    ~LayerObjectManager();
    LayerObjectManager(const LayerObjectManager&) = delete;
    LayerObjectManager& operator=(const LayerObjectManager&) = delete;

    // The shared empty entry (layer −1) for an index outside the table.
    const LayerEntry& getEntry(std::int32_t index) const;
    // Null for an index outside the table.
    LayerEntry* findEntry(std::int32_t index);
    std::int32_t getLayerCount() const;
    // The object on a layer at a frame whose first effect may take part in a chain of
    // the host media code: not on a hidden layer, not disabled (a filter object while
    // any of its effects is on), its media fitting the host's; code 5 fits nothing.
    std::shared_ptr<Object> findFittingObjectAt(std::int32_t layer, std::int32_t frame, std::uint8_t media) const;

    LayerEntry& ensureLayer(std::int32_t index);
    std::shared_ptr<Layer> insertLayer(std::int32_t index, std::shared_ptr<Layer> layer = nullptr);
    std::shared_ptr<Layer> removeLayer(std::int32_t index);
    bool moveLayer(std::int32_t from, std::int32_t to);
    void clear();

    // Both answer the new object's position in its layer list.
    std::size_t createObject(const std::wstring& effectName, std::int32_t layer, std::int32_t start, std::int32_t end);
    std::size_t addObject(std::int32_t layer, std::int32_t start, std::int32_t end);
    void setObjectLayer(const std::shared_ptr<Object>& object, std::int32_t layer);

    void setObjectLength(Object& object, std::int32_t length, bool keepEnd);
    void setObjectLengthScaled(Object& object, std::int32_t length);
    void setSectionLength(Object& object, std::int32_t section, std::int32_t length, bool keepEnd);
    void updateObjectFrameSection(Object& object, std::int32_t start, std::int32_t end);

    void updateLayerObjectList();

    // An object section and its effect sections; scene number 0 writes no `scene` key.
    static void saveObject(System::IniFile::Save& writer, std::int32_t sceneNumber, const std::string& sectionName,
                           const Object& object, GroupIdMap& groups, const Object* focusObject);
    // Files a new object from the section; on an error the object is taken out again.
    std::shared_ptr<Object> loadObjectIniFile(System::IniFile& file, const std::string& sectionName,
                                              GroupIdMap& groups);
    // An object of the older object export, filed on its layer; on an error the object is taken out again.
    std::shared_ptr<Object> loadObjectVnjFile(System::IniFile& file, const std::string& sectionName,
                                              GroupIdMap& groups);
    // Alias readers. Each files its object on the layer and takes it out again on an error.
    std::shared_ptr<Object> loadObjectAliasFile(System::IniFile& file, std::int32_t layer, std::int32_t start,
                                                std::int32_t defaultEnd, bool fit);
    std::shared_ptr<Object> loadObjectAliasFileEffect(System::IniFile& file, std::int32_t layer, std::int32_t start,
                                                      std::int32_t end);
    // A multi-object alias as a new copy buffer; any error discards it whole.
    static std::unique_ptr<ObjectAliasData> loadObjectAliasFileToObjectList(System::IniFile& file);
    static void pushObjectAliasFileToObjectList(System::IniFile& file, const std::string& sectionName,
                                                GroupIdMap& groups, ObjectAliasData& buffer);
    void forEachControlRange(std::int32_t target, std::int32_t first, std::int32_t last,
                             const ControlRangeCallback& callback) const;

    std::int32_t lastLayer = 0;
    std::int32_t lastFrame = 0;
    std::vector<std::unique_ptr<LayerEntry>> entries;

private:
    static void checkLayerIndex(const char* place, std::int32_t index);
    static void checkObjectRange(const char* place, std::int64_t start, std::int64_t end);
    // Marks the object's entry after a range change.
    void markResized(const Object& object);
    // The start of the next object on the object's layer minus one, or MaxFrame.
    std::int32_t getNextLimit(const Object& object) const;
    // The first layer from `layer` on where no object shares a frame of start..end,
    // as paste finds one; warns when that is not `layer`. Raises "object overlap"
    // when no layer is free.
    std::int32_t findFreeLayer(const char* place, std::int32_t layer, std::int32_t start, std::int32_t end) const;
};

}  // namespace Edit

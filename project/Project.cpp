/*
 * Holds the scenes by id and moves a project or a single scene to and from sectioned text files.
 * Saving numbers its sections from 0 without gaps, because loading counts up and stops at the
 * first number that has no section. Loading reads scenes, then layers, then objects, then plug-in
 * data, and only afterwards files the objects into their layers and renumbers the display order.
 * Scene order lives in each scene's displayOrder, not in the container, so getSceneList sorts on
 * demand. Scene 0 is the root: it is not deleted or moved, and it ends every project load at order
 * 0.
 */
#include "project/Project.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/Version.h"
#include "project/GroupIdMap.h"
#include "project/LayerBudget.h"
#include "project/Object.h"
#include "project/PathValue.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"

namespace Edit {

namespace {

// Far above any real project (100,000 objects take some 30 MB and 600,000
// sections); a file past them is refused before it costs its size in memory.
constexpr std::uintmax_t kProjectFileByteLimit = 256u << 20;
constexpr std::size_t kProjectFileSectionLimit = 4000000;

// The limits belong to the file object and have to be set before the load that applies them.
void loadBoundedFile(System::IniFile& file, const std::wstring& path, const char* place)
{
    file.limits.fileBytes = kProjectFileByteLimit;
    file.limits.sections = kProjectFileSectionLimit;
    file.loadFileOrRaise(path, place);
}

// Plug-in data is kept as raw text; a zero byte or a carriage return inside a
// name or a value would make the next save fail, and the project with it.
bool savesAsRead(const std::string& text)
{
    // The explicit length 2 is needed: the literal begins with a zero byte, so a view built
    // without it would be empty and the search would find nothing.
    return text.find_first_of(std::string_view("\0\r", 2)) == std::string::npos;
}

}  // namespace

std::shared_ptr<Scene> Project::findScene(std::int32_t id) const
{
    auto found = scenes.find(id);
    return found == scenes.end() ? nullptr : found->second;
}

// One past the largest order in use, gaps included: orders 0, 1 and 4 give 5. Only an empty
// project gives 0.
std::int32_t Project::getNextDisplayOrder() const
{
    if (scenes.empty()) {
        return 0;
    }
    std::int32_t largest = 0;
    for (const auto& [id, scene] : scenes) {
        largest = std::max(largest, scene->displayOrder);
    }
    return largest + 1;
}

std::shared_ptr<Scene> Project::getOrCreateScene(std::int32_t id)
{
    if (auto scene = findScene(id)) {
        return scene;
    }
    // The order is worked out before the scene enters the map, so a new scene goes behind the
    // existing ones and the first one gets 0.
    auto scene = std::make_shared<Scene>(id, getNextDisplayOrder());
    scenes.emplace(id, scene);
    return scene;
}

std::shared_ptr<Scene> Project::getCopiedScene() const
{
    return copiedScene ? findScene(copiedScene->id) : nullptr;
}

void Project::deleteScene(std::int32_t id)
{
    if (id == 0 || id == displaySceneId) {
        return;
    }
    auto found = scenes.find(id);
    if (found == scenes.end()) {
        return;
    }
    // Other owners, copiedScene for one, can keep the scene alive after it leaves the map, so its
    // layers are cleared explicitly and not left to the destructor.
    found->second->layers.clear();
    scenes.erase(found);
}

// Gives the lowest unused id from 1 up, since 0 is the root: with 0, 1 and 3 taken it returns 2.
// Ids of deleted scenes are therefore used again, and nothing is reserved until a scene is added.
std::int32_t Project::getNewSceneId() const
{
    std::int32_t id = 1;
    while (scenes.count(id) != 0) {
        ++id;
    }
    return id;
}

std::vector<std::shared_ptr<Scene>> Project::getSceneList() const
{
    std::vector<std::shared_ptr<Scene>> list;
    list.reserve(scenes.size());
    for (const auto& [id, scene] : scenes) {
        list.push_back(scene);
    }
    // The map has no order of its own. Scenes with equal displayOrder come out in no fixed
    // sequence, as std::sort is not stable.
    std::sort(list.begin(), list.end(), [](const std::shared_ptr<Scene>& a, const std::shared_ptr<Scene>& b) {
        return a->displayOrder < b->displayOrder;
    });
    return list;
}

// Opens a slot by raising the order of the scenes behind it, then puts the scene there. With A 1,
// B 2, C 3, placing C before B raises B to 3 and C to 4, then sets C to 2. Placing A after B
// instead raises C to 4 and sets A to 3; the gap left at 1 is harmless, as only relative order
// counts. The root is neither moved nor raised.
void Project::insertSceneOrder(Scene& scene, const Scene* reference, bool after)
{
    if (scene.id == 0) {
        return;
    }
    // Copied before the loop because the reference may itself be raised there. Without a reference
    // the scene goes to the end.
    const std::int32_t n = reference ? reference->displayOrder : getNextDisplayOrder();
    for (const auto& [id, other] : scenes) {
        if (id != 0 && (after ? other->displayOrder > n : other->displayOrder >= n)) {
            ++other->displayOrder;
        }
    }
    scene.displayOrder = after ? n + 1 : n;
}

void Project::insertSceneOrderBefore(Scene& scene, const Scene* reference)
{
    // The root always stays first.
    insertSceneOrder(scene, reference, reference && reference->id == 0);
}

void Project::insertSceneOrderAfter(Scene& scene, const Scene* reference)
{
    insertSceneOrder(scene, reference, true);
}

// The front of the history is the newest entry and sceneHistoryPosition counts the steps taken
// back from it. With history 5, 3, 0, position 1 and scene 3 displayed, pushing 7 drops 5 and
// gives 7, 3, 0 at position 0. Call it before displaySceneId changes: that value decides whether
// there is anything to record and seeds an empty history.
void Project::pushSceneHistory(std::int32_t id)
{
    if (id == displaySceneId) {
        return;
    }
    for (std::int32_t i = 0; i < sceneHistoryPosition && !sceneHistory.empty(); ++i) {
        sceneHistory.pop_front();
    }
    if (sceneHistory.empty()) {
        sceneHistory.push_front(displaySceneId);
    }
    if (sceneHistory.front() != id) {
        sceneHistory.push_front(id);
    }
    // The oldest entries are at the back, so the limit trims there.
    while (sceneHistory.size() > SceneHistoryLimit) {
        sceneHistory.pop_back();
    }
    sceneHistoryPosition = 0;
}

const std::wstring& Project::getSceneName(std::int32_t id) const
{
    // The function returns a reference, so the empty name has to outlive the call.
    static const std::wstring none;
    auto found = scenes.find(id);
    return found == scenes.end() ? none : found->second->name;
}

void Project::saveProjectFile(const std::wstring& target) const
{
    System::IniFile::Save writer(System::FileName::expandedPath(target));
    writer.writeSection("project");
    writer.writeValue("version", std::string(System::Version::kBuildText));
    // This is the project's own path, which may differ from target; loadProjectFile reads it back
    // into path.
    writer.writeValue("file", path);
    writer.writeValue("display.scene", std::to_string(displaySceneId));
    writer.writeValue("preview.scene", std::to_string(previewSceneId));

    GroupIdMap groups;
    // These counters run on across all scenes. A section number is thus not a scene id or layer
    // index; those are written as values inside the section.
    std::int32_t layerSection = 0;
    std::int32_t objectSection = 0;
    std::int32_t sceneSection = 0;
    for (const auto& scene : getSceneList()) {
        writer.writeSection("scene." + std::to_string(sceneSection++));
        scene->saveSettings(writer, scene->id);
        const auto& layers = scene->layers;
        for (std::int32_t i = 0; i <= layers.lastLayer; ++i) {
            const auto& entry = layers.getEntry(i);
            // Unchanged layers get no section and use up no number: if only layer 2 was changed,
            // it is saved as "layer.0".
            if (entry.layer && entry.layer->isChanged()) {
                writer.writeSection("layer." + std::to_string(layerSection++));
                entry.layer->save(writer, scene->id, i);
            }
            for (const auto& object : entry.objects) {
                // Objects moved away wait here for the next filing.
                if (object->layer == i) {
                    LayerObjectManager::saveObject(writer, scene->id, std::to_string(objectSection++), *object, groups,
                                                   scene->view.focusObject.get());
                }
            }
        }
    }

    // Sorted, so that saving the same project gives the same bytes.
    const std::map<std::string, std::unordered_map<std::string, std::string>> plugins(pluginData.begin(),
                                                                                      pluginData.end());
    std::int32_t pluginSection = 0;
    for (const auto& [pluginName, data] : plugins) {
        // Skipped before the counter moves, as a gap in the numbers would hide every later plug-in
        // section from the loader.
        if (data.empty()) {
            continue;
        }
        writer.writeSection("plugin." + std::to_string(pluginSection++));
        writer.writeValue("plugin.name", pluginName);
        const std::map<std::string, std::string> pairs(data.begin(), data.end());
        for (const auto& [key, value] : pairs) {
            // The section already carries this key with the plug-in's name.
            if (key != "plugin.name") {
                writer.writeValue(key.c_str(), value);
            }
        }
    }
    writer.finish();
}

// Adds to the scenes and plug-in data already present, so call clear() first when opening another
// project. Errors in the project, scene, layer or plug-in sections end the load and leave what was
// read so far in place; a failing object section is skipped and reported once at the end.
void Project::loadProjectFile(const std::wstring& source)
{
    static const char* place = "Edit::Project::loadProjectFile";
    path.clear();
    System::IniFile file;
    // An unreadable file must not open as an empty project that a later save writes over.
    loadBoundedFile(file, source, place);
    std::wstring filePath;
    if (file.hasSection("project")) {
        const auto section = file.getSection("project");
        filePath = readPathValue(section.findValue("file"), place);
        displaySceneId = section.findValue("display.scene").toInt(0);
        previewSceneId = section.findValue("preview.scene").toInt(0);
    } else {
        displaySceneId = 0;
        previewSceneId = 0;
    }

    LayerBudget budget;
    // Only a scene number not met before is charged to the budget, and the charge comes before the
    // scene is created.
    auto sceneOf = [this, &budget](std::int32_t number) {
        if (scenes.count(number) == 0) {
            budget.takeScene();
        }
        return getOrCreateScene(number);
    };

    // Ends at the first number without a section: with scene.0, scene.1 and scene.3 in the file,
    // the last is not read.
    for (std::int32_t k = 0;; ++k) {
        const std::string sectionName = "scene." + std::to_string(k);
        const auto section = file.getSection(sectionName);
        if (section.map().empty()) {
            break;
        }
        const std::int32_t number = section.getValue("scene").toInt();
        checkSceneNumber(number, section, place);
        sceneOf(number)->loadSettings(section);
    }

    for (std::int32_t c = 0;; ++c) {
        const std::string sectionName = "layer." + std::to_string(c);
        const auto section = file.getSection(sectionName);
        if (section.map().empty()) {
            break;
        }
        const std::int32_t number = section.findValue("scene").toInt(0);
        checkSceneNumber(number, section, place);
        auto scene = sceneOf(number);
        const std::int32_t index = section.getValue("layer").toInt();
        // Charged before ensureLayer, so that an index beyond the budget is refused before the
        // layer is made.
        budget.takeLayers(*scene, index);
        scene->layers.ensureLayer(index).layer->load(section);
    }

    GroupIdMap groups;
    bool failed = false;
    for (std::int32_t n = 0;; ++n) {
        const std::string sectionName = std::to_string(n);
        const auto section = file.getSection(sectionName);
        if (section.map().empty()) {
            break;
        }
        // One unreadable object costs only itself; the loop goes on with the next section.
        try {
            const std::int32_t number = section.findValue("scene").toInt(0);
            checkSceneNumber(number, section, place);
            const bool focus = section.findValue("focus").toInt(0) != 0;
            auto scene = sceneOf(number);
            budget.takeObjectLayer(*scene, section);
            auto object = scene->layers.loadObjectIniFile(file, sectionName, groups);
            if (focus) {
                scene->view.focusObject = object;
            }
        } catch (const LayerBudget::Exhausted&) {
            // A spent budget ends the whole load instead of counting as one failed object. This
            // handler stands first so that it is tried before the general one.
            throw;
        } catch (const std::exception&) {
            failed = true;
        }
    }

    for (std::int32_t p = 0;; ++p) {
        const std::string sectionName = "plugin." + std::to_string(p);
        const auto section = file.getSection(sectionName);
        if (section.map().empty()) {
            break;
        }
        const auto& nameValue = section.findValue("plugin.name");
        const std::string& pluginName = nameValue.text;
        if (pluginName.empty()) {
            continue;
        }
        if (!savesAsRead(pluginName)) {
            System::Log::warnW(place, L"plugin data dropped. %s", nameValue.getDescription().c_str());
            continue;
        }
        // The entry stays even when every pair below is dropped; saveProjectFile passes over such
        // empty ones.
        auto& data = pluginData[pluginName];
        for (const auto& [key, value] : section.map()) {
            if (key == "plugin.name") {
                continue;
            }
            if (!savesAsRead(key) || !savesAsRead(value.text)) {
                System::Log::warnW(place, L"plugin data dropped. %s", value.getDescription().c_str());
                continue;
            }
            data[key] = value.text;
        }
    }

    // Filing waits until all objects are read, so it runs once per scene and not once per object.
    for (const auto& [number, scene] : scenes) {
        scene->layers.updateLayerObjectList();
    }
    // Closes gaps and separates equal orders: 0, 3, 3, 7 become 0, 1, 2, 3. The list is a separate
    // sorted copy, so changing orders while walking it is fine.
    std::int32_t order = 1;
    for (const auto& scene : getSceneList()) {
        scene->displayOrder = scene->id == 0 ? 0 : order++;
    }
    // Assigned last, so that a throw anywhere above leaves the path empty.
    path = filePath;
    if (failed) {
        postStatusMessage(L"一部のオブジェクトの読み込みに失敗しました");
    }
}

void Project::clear()
{
    // Scenes may have owners besides the map, so their layers are cleared before the map lets go
    // of them.
    for (const auto& [number, scene] : scenes) {
        scene->layers.clear();
    }
    pluginData.clear();
    scenes.clear();
    copiedScene.reset();
    displaySceneId = 0;
    sceneHistory.clear();
    path = System::FileName::expandedPath(std::wstring());
}

void Project::saveSceneFile(const std::wstring& path, const Scene& scene) const
{
    System::IniFile::Save writer(System::FileName::expandedPath(path));
    writer.writeSection("scene");
    writer.writeValue("version", std::string(System::Version::kBuildText));
    // The parameter hides the member of the same name, so the scene file records its own path and
    // not the project's.
    writer.writeValue("file", path);
    scene.saveSettings(writer, scene.id);
    GroupIdMap groups;
    std::int32_t layerSection = 0;
    std::int32_t objectSection = 0;
    const auto& layers = scene.layers;
    for (std::int32_t i = 0; i <= layers.lastLayer; ++i) {
        const auto& entry = layers.getEntry(i);
        if (entry.layer && entry.layer->isChanged()) {
            writer.writeSection("layer." + std::to_string(layerSection++));
            entry.layer->save(writer, scene.id, i);
        }
        for (const auto& object : entry.objects) {
            // Objects moved away wait here for the next filing.
            if (object->layer == i) {
                LayerObjectManager::saveObject(writer, scene.id, std::to_string(objectSection++), *object, groups,
                                               scene.view.focusObject.get());
            }
        }
    }
    writer.finish();
}

// Reads every layer and object into the scene passed in; the scene numbers stored in their
// sections are not consulted. After a throw the scene may be partly filled.
void Project::loadSceneFile(const std::wstring& path, Scene& scene)
{
    static const char* place = "Edit::Project::loadSceneFile";
    System::IniFile file;
    loadBoundedFile(file, path, place);
    const auto* head = file.findSectionMap("scene");
    if (head == nullptr || head->empty()) {
        throw System::makeException(place, "scene section not found.");
    }
    scene.loadSettings(file.getSection("scene"));
    LayerBudget budget;
    for (std::int32_t c = 0;; ++c) {
        const std::string sectionName = "layer." + std::to_string(c);
        const auto section = file.getSection(sectionName);
        if (section.map().empty()) {
            break;
        }
        const std::int32_t index = section.getValue("layer").toInt();
        budget.takeLayers(scene, index);
        scene.layers.ensureLayer(index).layer->load(section);
    }
    GroupIdMap groups;
    bool failed = false;
    for (std::int32_t n = 0;; ++n) {
        const std::string sectionName = std::to_string(n);
        const auto section = file.getSection(sectionName);
        if (section.map().empty()) {
            break;
        }
        // Stands outside the try, so a throw from the budget ends the load, while a throw from
        // reading the object only sets failed.
        budget.takeObjectLayer(scene, section);
        try {
            const bool focus = section.findValue("focus").toInt(0) != 0;
            auto object = scene.layers.loadObjectIniFile(file, sectionName, groups);
            if (focus) {
                scene.view.focusObject = object;
            }
        } catch (const std::exception&) {
            failed = true;
        }
    }
    scene.layers.updateLayerObjectList();
    if (failed) {
        postStatusMessage(L"一部のオブジェクトの読み込みに失敗しました");
    }
}

}  // namespace Edit

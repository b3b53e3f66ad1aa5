/*
 * Reads a scene from the older numbered-section format and translates its effect names and track
 * values through tables in the effect settings. loadSceneFromVnj checks the header first, then has
 * each object section placed on a layer by loadObjectVnjFile, which in turn lets loadEffectVnjFile
 * build the effects from the numbered subsections. Sections marked as chained are merged into the
 * object before them. Objects are filed into their layers only after the last section, and one
 * that fails is rolled back and skipped.
 */
#include "project/ProjectConvert.h"

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/StandardConversion.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "project/GroupIdMap.h"
#include "project/Object.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"

namespace Edit {

namespace {

// A section of the effect settings file, or null.
const System::IniFile::SectionMap* findEffectSetting(const std::string& name)
{
    auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    return settings != nullptr ? settings->effect.findSectionMap(name) : nullptr;
}

// The value of a key of the effect settings, raising the reader's own
// "ini file parameter undefined." with section and key when it is missing.
std::string requireEffectSetting(const std::string& sectionName, const std::string& key)
{
    System::IniFile::SectionMap none;
    const auto* found = findEffectSetting(sectionName);
    auto* map = const_cast<System::IniFile::SectionMap*>(found != nullptr ? found : &none);
    const System::IniFile::SectionRef section(&sectionName, map);
    return section.getValue(key).text;
}

// Empty parts are kept: "a,,b" gives three parts, and an empty text gives one empty part.
std::vector<std::string> splitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(separator, begin);
        parts.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) {
            return parts;
        }
        begin = end + 1;
    }
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isControl(char c)
{
    // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up would be negative and
    // count as control characters.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

}  // namespace

// Three old names are only kinds of script. For these the result is the script's own name when
// given, else the settings entry for the kind and its type number; other names pass through
// unchanged.
std::wstring ProjectConvert::convertEffectName(const System::IniFile::SectionRef& section)
{
    const std::wstring oldName = section.getValue("_name").toString();
    for (const wchar_t* kind : {L"アニメーション効果", L"カスタムオブジェクト", L"カメラ効果"}) {
        if (oldName != kind) {
            continue;
        }
        const std::wstring scriptName = section.findValue("name").toString(L"");
        if (!scriptName.empty()) {
            return scriptName;
        }
        const std::string type = section.getValue("type").text;
        return System::utf8ToWide(requireEffectSetting("OldScript." + System::wideToUtf8(kind), type));
    }
    return oldName;
}

// Rewrites "start,end,mode" as "start,end,movement,flags". The low four bits of mode select the
// movement and bits 64 and 32 become flags 1 and 2. For "0,100,97,5", 97 is 64 + 32 + 1, so
// movement 1 is looked up and the flags are 3, giving "0,100,<movement>,3|5". Text with fewer than
// three parts is a plain value and is returned as it is.
std::string ProjectConvert::convertTrackValue(const std::string& text)
{
    const std::vector<std::string> parts = splitAt(text, ',');
    if (parts.size() < 3) {
        return text;
    }
    const std::string& field = parts[2];
    // Isolates the number: leading blanks are skipped, the field ends at '@' or a control
    // character, and trailing blanks are cut.
    std::size_t begin = 0;
    while (begin < field.size() && isBlank(field[begin])) {
        ++begin;
    }
    std::size_t end = begin;
    while (end < field.size() && !isControl(field[end]) && field[end] != '@') {
        ++end;
    }
    const bool named = end < field.size() && field[end] == '@';
    std::size_t last = end;
    while (last > begin && isBlank(field[last - 1])) {
        --last;
    }
    const std::int32_t m = System::stoi(field.substr(begin, last - begin));
    const std::int32_t number = m & 15;

    System::IniFile::SectionMap none;
    const auto* found = findEffectSetting("OldScript.trackmode");
    const auto& modes = found != nullptr ? *found : none;
    std::string movement;
    // The settings table wins over an inline name; with neither, the movement stays empty.
    if (const auto mode = modes.find(std::to_string(number)); mode != modes.end()) {
        movement = mode->second.text;
    } else if (named) {
        // An older script movement named inline.
        movement = field.substr(end + 1);
    }
    const auto singleKey = modes.find("SingleSection");
    // The fallback -1 can never equal number, which lies between 0 and 15, so flag 4 stays off
    // without this setting.
    const std::int32_t single = singleKey != modes.end() ? singleKey->second.toInt(-1) : -1;
    std::uint32_t flags = 0;
    if ((m & 64) != 0) {
        flags |= 1;
    }
    if ((m & 32) != 0) {
        flags |= 2;
    }
    if (number == single) {
        flags |= 4;
    }
    std::string result = parts[0] + "," + parts[1] + "," + movement + "," + std::to_string(flags);
    if (parts.size() >= 4) {
        result += "|" + parts[3];
    }
    return result;
}

void ProjectConvert::loadSceneFromVnj(Scene& scene, const std::wstring& path)
{
    static const char* place = "Edit::ProjectConvert::loadSceneFromVnj";
    System::IniFile file;
    file.limits.fileBytes = 256u << 20;
    file.limits.sections = 4000000;
    file.loadFileOrRaise(path, place, true);
    const auto* head = file.findSectionMap("vantor");
    if (head == nullptr || head->empty()) {
        throw System::makeException(place, "vantor section not found");
    }
    scene.loadVnjHeader(file.getSection("vantor"), System::FileName::getBaseName(System::FileName::expandedPath(path)));

    GroupIdMap groups;
    std::shared_ptr<Object> previous;
    bool failed = false;
    for (std::int32_t n = 0;; ++n) {
        const std::string sectionName = std::to_string(n);
        const auto section = file.getSection(sectionName);
        if (section.map().empty()) {
            break;
        }
        try {
            const auto object = scene.layers.loadObjectVnjFile(file, sectionName, groups);
            // After a merge, previous stays the same, so a run of chained sections all joins its
            // first object. An unchained section, or one that mergeNext refuses, starts a new run.
            if (section.findValue("chain").toInt(0) == 0 || !previous || !object->mergeNext(*previous)) {
                previous = object;
                continue;
            }
            // The merged object is still listed in its layer. The entry has to be found while
            // object->layer is valid; the -1 set below then marks the object as out of the scene,
            // and removeDirty is set for the filing after the loop.
            auto* entry = scene.layers.findEntry(object->layer);
            entry->removeDirty = true;
            entry->rangesDirty = entry->rangesDirty || object->effects.controlObject;
            object->removeGroup();
            object->layer = -1;
        } catch (const std::exception&) {
            failed = true;
        }
    }
    scene.layers.updateLayerObjectList();
    if (failed) {
        postStatusMessage(L"一部のオブジェクトの読み込みに失敗しました");
    }
}

void Scene::loadVnjHeader(const System::IniFile::SectionRef& header, const std::wstring& sceneName)
{
    static const char* place = "Edit::Scene::loadVnjHeader";
    // The picture, the clock and the mixer divide or allocate by these values.
    const auto positive = [&](const char* key, const std::int32_t* fallback) {
        const std::int32_t number = fallback ? header.findValue(key).toInt(*fallback) : header.getValue(key).toInt();
        if (number < 1) {
            throw System::makeException(place, "invalid scene settings.",
                                        System::wideToUtf8(header.getKeyDescription(key)));
        }
        return number;
    };
    const std::int32_t newWidth = positive("width", nullptr);
    const std::int32_t newHeight = positive("height", nullptr);
    const std::int32_t rate = positive("rate", nullptr);
    const std::int32_t scale = positive("scale", nullptr);
    const std::int32_t defaultAudioRate = 48000;
    const std::int32_t audio = positive("audio_rate", &defaultAudioRate);
    // Nothing is assigned until every value has passed, so a bad header leaves the scene as it
    // was.
    name = sceneName.empty() ? makeDefaultName(id) : sceneName;
    width = newWidth;
    height = newHeight;
    videoRate = rate;
    videoScale = scale;
    audioRate = audio;
}

std::shared_ptr<Object> LayerObjectManager::loadObjectVnjFile(System::IniFile& file, const std::string& sectionName,
                                                              GroupIdMap& groups)
{
    static const char* place = "Edit::LayerObjectManager::loadObjectVnjFile";
    const auto section = file.getSection(sectionName);
    // Read as 64 bits: the file counts from 1, and a bound checked after the
    // subtraction would let the smallest integer wrap.
    const std::int64_t layerNumber = section.getValue("layer").toInt();
    const std::int64_t start = section.getValue("start").toInt();
    const std::int64_t end = section.getValue("end").toInt();
    // The file counts layers and frames from 1 and the project from 0: layer 1 with frames 1 to 30
    // becomes layer 0 with frames 0 to 29. The upper bounds are therefore one above the internal
    // maximum.
    if (layerNumber < 1 || layerNumber > std::int64_t(MaxLayerIndex) + 1) {
        throw System::makeException(place, "invalid layer index.",
                                    System::wideToUtf8(section.getKeyDescription("layer")));
    }
    const std::int64_t lastNumber = std::int64_t(MaxFrame) + 1;
    if (start < 1 || start > lastNumber || end < 1 || end > lastNumber || end < start) {
        throw System::makeException(place, "invalid frame number list.",
                                    System::wideToUtf8(section.getKeyDescription(end < start ? "end" : "start")));
    }
    // Two objects never share a frame of one layer: a later one moves down as a paste would.
    const std::int32_t layerIndex =
        findFreeLayer(place, std::int32_t(layerNumber - 1), std::int32_t(start - 1), std::int32_t(end - 1));
    const std::size_t position = addObject(layerIndex, std::int32_t(start - 1), std::int32_t(end - 1));
    auto& entry = *findEntry(layerIndex);
    const auto object = entry.objects[position];
    // The object is already in the layer when its group and effects are read. On failure it is
    // taken out again and loses its layer and group, and the caller gets the exception and counts
    // the failure.
    try {
        const std::int32_t number = section.findValue("group").toInt(0);
        if (number != 0) {
            object->setGroup(groups.getGroup(number));
        }
        object->loadEffectVnjFile(file, sectionName);
    } catch (...) {
        entry.removeObject(*object);
        object->layer = -1;
        object->removeGroup();
        throw;
    }
    // Known only once the effects are loaded, so adding the object could not take it into account.
    if (object->effects.controlObject) {
        entry.rangesDirty = true;
    }
    return object;
}

void Object::loadEffectVnjFile(System::IniFile& file, const std::string& sectionName)
{
    static const char* place = "Edit::Object::loadEffectVnjFile";
    const auto section = file.getSection(sectionName);
    // A missing camera key counts as on, a missing overlay key as off.
    camera = section.findValue("camera").toInt(1) != 0;
    const bool overlay = section.findValue("overlay").toInt(0) != 0;
    bool any = false;
    for (std::int32_t k = 0;; ++k) {
        const auto effectSection = file.getNumberedSection(sectionName, k);
        if (effectSection.map().empty()) {
            break;
        }
        const std::wstring effectName = ProjectConvert::convertEffectName(effectSection);
        auto& define = effects.findDefineByOldName(effectName);
        // Older filter objects have no counterpart here.
        if (k == 0 && !overlay && define.getKind() == Effect::EffectKind::Filter
            && define.getMedia() != Effect::EffectMedia::Camera) {
            throw System::makeException(place, "filter object not support");
        }
        const std::size_t position = effects.setEffectByDefine(define);
        effects.list[position]->loadVnjSectionParameter(effectSection);
        any = true;
    }
    if (!any) {
        throw System::makeException(place, "no effect defined.");
    }
    // Done after the loop so that the items of all effects, however they were added, end up with
    // the object's own section count.
    const std::int32_t sections = frame.getSectionCount();
    for (const auto& effect : effects.list) {
        for (Effect::EffectItem* item : effect->items) {
            item->setSectionCount(sections);
        }
    }
}

}  // namespace Edit

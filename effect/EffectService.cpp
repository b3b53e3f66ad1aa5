/*
 * Builds and serves the registry of effects, movements and aliases. The constructor fills it in a
 * fixed sequence: built-in movements, built-in effects, script files, filter plug-ins, then
 * aliases. Entries draw their order numbers from one shared counter, and the menu lists sort by
 * them. Effects and movements sit in maps keyed by name, so the first registration of a name wins
 * and a later one is reported and dropped. Once the constructor has set initialized, the script
 * registration paths change their role: they refresh the text of scripts already known and add
 * nothing.
 */
#include "effect/EffectService.h"

#include <algorithm>
#include <cwctype>
#include <exception>
#include <unordered_set>

#include "core/Exception.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "effect/BuiltinEffectList.h"
#include "effect/script/CameraScript.h"
#include "effect/EffectBase.h"
#include "effect/EffectHooks.h"
#include "effect/movement/MovementBase.h"
#include "effect/movement/MovementLookup.h"
#include "effect/script/SceneChangeScript.h"
#include "effect/script/ScriptFileParser.h"
#include "effect/script/ScriptFilter.h"
#include "effect/script/ScriptInput.h"
#include "effect/script/ScriptMovement.h"

namespace Effect {

namespace {

// The type code the trust list gives script files.
constexpr int kScriptFileTrustType = 2;

// Non-owning pointers behind the static getters below. The prototypes belong to the service's
// maps, so these are set only after registration and cleared in the destructor; outside that span
// the getters give null.
MovementBase* noMove = nullptr;
MovementBase* linearSpeedMove = nullptr;
MovementBase* movieRangeMove = nullptr;
EffectBase* textPrototype = nullptr;

// Goes to the host's dialog when a hook is installed and to the error log otherwise, so a failure
// is still recorded without a user interface.
void showError(const std::wstring& text)
{
    const auto& hook = effectHooks().showError;
    if (hook) {
        hook(text);
    } else {
        System::Log::errorW("Dialog::showError", L"show error dialog.\n%s", text.c_str());
    }
}

// The type name and the exception text are narrow ANSI, so the message is joined first and widened
// once as a whole.
void showTypeError(const char* what, const std::string& typeName, const std::exception& error)
{
    const std::string text = std::string("Failed to register ") + what + ". [" + typeName + "]\n\n" + error.what();
    showError(System::toWideAnsi(text));
}

// The user settings store's "OldScript" table of the effect settings.
System::IniFile* effectSettings()
{
    // Null when there is no settings service, which getNewEffectName treats as a table without
    // renames.
    auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    return settings ? &settings->effect : nullptr;
}

enum class ScriptKind { Input, Filter, Camera, SceneChange, Movement };

// The older flag marks the extensions without a trailing 2. It is handed to the parser and makes
// registerScriptFolder pass the "lua" engine tag.
struct ScriptPattern {
    const wchar_t* extension;
    ScriptKind kind;
    bool older;
};

// Newer extensions first, so a.obj2 wins over a.obj.
constexpr ScriptPattern kScriptPatterns[] = {
    {L"obj2", ScriptKind::Input, false},       {L"anm2", ScriptKind::Filter, false},
    {L"cam2", ScriptKind::Camera, false},      {L"scn2", ScriptKind::SceneChange, false},
    {L"tra2", ScriptKind::Movement, false},    {L"obj", ScriptKind::Input, true},
    {L"anm", ScriptKind::Filter, true},        {L"cam", ScriptKind::Camera, true},
    {L"scn", ScriptKind::SceneChange, true},   {L"tra", ScriptKind::Movement, true},
};

// Folds case one character at a time with towlower, which follows the current C locale. The length
// test comes first because it keeps the indexing of text in range; an empty prefix matches any
// text.
bool startsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::towlower(text[i]) != std::towlower(prefix[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The sequence matters: recordDefaultMovements looks up built-in movements and raises when one is
// missing, so it follows their registration. Scripts and plug-ins come after the built-ins and
// therefore lose a clash of names against them.
EffectService::EffectService()
{
    registerBuiltinMovements(*this);
    recordDefaultMovements();
    registerBuiltinEffects(*this);
    registerScripts();
    registerFilterPlugins();
    reloadAlias();
    movementParams.reloadMovementParams();
    paletteManager.loadPalettes();
    // Set last: while it is true, registerScriptFile and registerScriptMovement skip every name
    // they do not know, so setting it earlier would keep all scripts out.
    initialized = true;
}

// Members are destroyed after this body, and the prototypes with them unless shared elsewhere.
// Clearing the static pointers first keeps the getters from handing out dangling ones.
EffectService::~EffectService()
{
    noMove = nullptr;
    linearSpeedMove = nullptr;
    movieRangeMove = nullptr;
    textPrototype = nullptr;
    MovementLookup::reset();
}

// Runs the factory, stores the result under its own name and lets it finish its setup through
// onRegister. Failures derived from std::exception are shown and turned into null, so a caller can
// skip the entry and go on with the next.
std::shared_ptr<EffectBase> EffectService::registerEffectPrototype(
    const std::function<std::shared_ptr<EffectBase>()>& build, const std::string& typeName)
{
    try {
        std::shared_ptr<EffectBase> prototype = build();
        // Taken only once construction succeeded: a failed constructor uses up no number.
        const std::int32_t order = registrationCount++;
        const std::wstring key = prototype->name;
        // try_emplace leaves an existing entry untouched, so the earlier prototype survives. The
        // number drawn above stays used: when a duplicate took 7, the next effect gets 8.
        const auto [entry, inserted] = effects.try_emplace(key, *this, prototype, order);
        if (!inserted) {
            showError(System::formatString(L"Failed to register effect. [%s]\n\n%s", key.c_str(),
                                           L"Duplicate effects with the same key exist."));
            return nullptr;
        }
        System::Log::infoW("Effect::EffectService::registerEffect", L"register effect [%s]", key.c_str());
        // onRegister receives the definition and so needs it in the map already. If it raises, the
        // entry is taken out again, as a half-registered effect would otherwise stay findable; the
        // rethrow then reaches the handler below.
        try {
            prototype->onRegister(entry->second);
        } catch (...) {
            effects.erase(entry);
            throw;
        }
        return prototype;
    } catch (const std::exception& e) {
        showTypeError("effect", typeName, e);
        return nullptr;
    }
}

// Follows the same path as registerEffectPrototype but has no onRegister step. The prototype is
// also added to MovementLookup, and only after the insertion succeeded, so a duplicate does not
// get there.
std::shared_ptr<MovementBase> EffectService::registerMovementPrototype(
    const std::function<std::shared_ptr<MovementBase>()>& build, const std::string& typeName)
{
    try {
        std::shared_ptr<MovementBase> prototype = build();
        const std::int32_t order = registrationCount++;
        const std::wstring key = prototype->name;
        const auto [entry, inserted] = movements.try_emplace(key, prototype, order);
        if (!inserted) {
            showError(System::formatString(L"Failed to register movement. [%s]\n\n%s", key.c_str(),
                                           L"Duplicate movements with the same key exist."));
            return nullptr;
        }
        System::Log::infoW("Effect::EffectService::registerMovement", L"register movement [%s]", key.c_str());
        MovementLookup::add(prototype);
        return prototype;
    } catch (const std::exception& e) {
        showTypeError("movement", typeName, e);
        return nullptr;
    }
}

// findMovement raises for an absent name, so a missing built-in stops the constructor instead of
// leaving a null default behind.
void EffectService::recordDefaultMovements()
{
    noMove = findMovement(L"移動無し").movement.get();
    linearSpeedMove = findMovement(L"直線移動(時間制御)").movement.get();
    movieRangeMove = findMovement(L"再生範囲").movement.get();
    MovementLookup::setNoMove(findMovement(L"移動無し").movement);
}

// Needs the text effect to be registered already, as findEffect raises otherwise. Until this has
// run, getTextPrototype gives null.
void EffectService::recordTextPrototype()
{
    textPrototype = findEffect(L"テキスト").prototype.get();
}

MovementBase* EffectService::getNoMove()
{
    return noMove;
}

MovementBase* EffectService::getLinearSpeedMove()
{
    return linearSpeedMove;
}

MovementBase* EffectService::getMovieRangeMove()
{
    return movieRangeMove;
}

EffectBase* EffectService::getTextPrototype()
{
    return textPrototype;
}

// One file can yield several entries, each a name with its script text. While the service is being
// constructed, each entry becomes a new effect through registerOne; afterwards only the texts of
// known scripts are replaced, and order numbers and labels stay as they are.
void EffectService::registerScriptFile(
    const std::wstring& path, const std::optional<std::wstring>& folderLabel, bool combined, bool older,
    const char* engineTag, const std::function<std::shared_ptr<EffectBase>(const std::wstring&)>& registerOne)
{
    std::vector<ScriptEntry> entries = ScriptFileParser::loadScriptFile(path, older, combined);
    const std::wstring folder = System::FileName::getFolder(path);
    for (ScriptEntry& entry : entries) {
        if (initialized) {
            const auto found = effects.find(entry.first);
            if (found == effects.end()) {
                continue;
            }
            // Only the script registered from this very file: the loser of a duplicate, or a
            // built-in that happens to be a script effect, keeps its own text.
            auto* script = dynamic_cast<ScriptEffect*>(found->second.prototype.get());
            if (script != nullptr && script->getScriptResource()->path == path) {
                script->reloadScript(std::move(entry));
            }
            continue;
        }
        const std::shared_ptr<EffectBase> prototype = registerOne(entry.first);
        // Skips just this entry; the other scripts of the same file are still registered.
        if (!prototype) {
            continue;
        }
        const auto found = effects.find(entry.first);
        if (found == effects.end()) {
            throw System::makeException("Effect::EffectService::registerScriptEffect", "not found script effect.");
        }
        EffectDefine& define = found->second;
        std::wstring* labelTarget = nullptr;
        // With a stored section the label is left alone and labelTarget stays null. Otherwise the
        // folder name is put in first and loadScript gets a pointer to the label: a script in the
        // sub-folder "Glow" starts with the label "Glow".
        if (!define.hadStoredSection()) {
            if (folderLabel) {
                define.label = *folderLabel;
            }
            labelTarget = &define.label;
        }
        // The cast is unchecked, so registerOne must build a type derived from ScriptEffect.
        auto& script = static_cast<ScriptEffect&>(*prototype);
        // Before the header is read: a line it stops at is named by the file.
        script.getScriptResource()->path = path;
        // The entry is moved from here, so its name must not be read after this call; the lookups
        // above have to come first.
        script.loadScript(std::move(entry), folder, labelTarget, engineTag);
    }
}

// Works in the same two phases and by the same label rule as registerScriptFile, but the text,
// folder and path are held by the movement itself instead of a script resource.
void EffectService::registerScriptMovement(const std::wstring& path, const std::optional<std::wstring>& folderLabel,
                                           bool combined, bool older, const char* engineTag)
{
    std::vector<ScriptEntry> entries = ScriptFileParser::loadScriptFile(path, older, combined);
    const std::wstring folder = System::FileName::getFolder(path);
    for (ScriptEntry& entry : entries) {
        if (initialized) {
            const auto found = movements.find(entry.first);
            if (found == movements.end()) {
                continue;
            }
            auto* script = dynamic_cast<ScriptMovement*>(found->second.movement.get());
            // Only the file that supplied the movement may refresh it: when a.tra2 and b.tra2 hold
            // the same name and a.tra2 won, reading b.tra2 again leaves the text alone.
            if (script != nullptr && script->path == path) {
                script->scriptText = std::move(entry.second);
            }
            continue;
        }
        const std::shared_ptr<MovementBase> prototype = registerMovement<ScriptMovement>(entry.first);
        if (!prototype) {
            continue;
        }
        const auto found = movements.find(entry.first);
        if (found == movements.end()) {
            throw System::makeException("Effect::EffectService::registerScriptMovement", "not found script movement.");
        }
        MovementDefine& define = found->second;
        std::wstring* labelTarget = nullptr;
        if (!define.hadStoredSection()) {
            if (folderLabel) {
                define.label = *folderLabel;
            }
            labelTarget = &define.label;
        }
        auto& movement = static_cast<ScriptMovement&>(*prototype);
        // makeScriptParams is not given the text, folder or path as arguments, so they are put in
        // place before it runs.
        movement.scriptText = std::move(entry.second);
        movement.folder = folder;
        movement.path = path;
        // No engine leaves the movement registered; its runs then warn and give 0.
        movement.makeScriptParams(labelTarget, engineTag);
    }
}

// The sequence decides who keeps a shared name: the combined files beside the program come first,
// then the files directly in %Script%, then its sub-folders by name. An effect in script.obj2 thus
// wins over one of the same name in a script folder.
void EffectService::registerScripts()
{
    const std::wstring install = System::FileName::expandedPath(L"%AppInstall%");
    // The combined files beside the program are optional: an absent one is passed over
    // quietly, one that exists and cannot be read is logged as any other.
    const auto present = [&install](const wchar_t* name) { return System::File::exists(install + name); };
    if (present(L"/script.obj2")) {
        registerScriptEffect<ScriptInput>(install + L"/script.obj2", std::nullopt, true, false, nullptr);
    }
    if (present(L"/script.anm2")) {
        registerScriptEffect<ScriptFilter>(install + L"/script.anm2", std::nullopt, true, false, nullptr);
    }
    if (present(L"/script.cam2")) {
        registerScriptEffect<CameraScript>(install + L"/script.cam2", std::nullopt, true, false, nullptr);
    }
    if (present(L"/script.scn2")) {
        registerScriptEffect<SceneChangeScript>(install + L"/script.scn2", std::nullopt, true, false, nullptr);
    }
    if (present(L"/script.tra2")) {
        registerScriptMovement(install + L"/script.tra2", std::nullopt, true, false, nullptr);
    }

    registerScriptFolder(std::nullopt);
    // Listings come in no fixed order here; sorted, order numbers and duplicate winners match everywhere.
    const auto folders = System::File::findFolders(System::FileName::expandedPath(L"%Script%/*"));
    for (const System::File::Entry* folder : System::File::sortByName(folders)) {
        registerScriptFolder(folder->path);
    }
}

// Without a sub-folder this takes the files lying directly in %Script%. With one, the same string
// serves as path part, label and argument of the trust hook. Newer extensions win only within one
// folder: a.obj in the root is still registered before a.obj2 in a sub-folder.
void EffectService::registerScriptFolder(const std::optional<std::wstring>& subFolder)
{
    std::wstring folder = System::FileName::expandedPath(L"%Script%");
    if (subFolder) {
        folder += L"/" + *subFolder;
    }
    const auto& hooks = effectHooks();
    for (const ScriptPattern& pattern : kScriptPatterns) {
        // The paths found begin with the folder passed as second argument. The substr below relies
        // on that and also drops the separator, so "<folder>/a.obj2" becomes "a.obj2".
        const auto files = System::File::findFiles(folder + L"/*." + pattern.extension, folder);
        for (const System::File::Entry* file : System::File::sortByName(files)) {
            const std::wstring fileName = file->path.substr(folder.size() + 1);
            // Without a hook no file is held back; with one, a refusal skips the file before it is
            // parsed. Files directly in %Script% are passed with an empty folder name.
            if (hooks.checkTrust && !hooks.checkTrust(fileName, subFolder.value_or(std::wstring()),
                                                      kScriptFileTrustType)) {
                continue;
            }
            const char* tag = pattern.older ? "lua" : nullptr;
            switch (pattern.kind) {
            case ScriptKind::Input:
                registerScriptEffect<ScriptInput>(file->path, subFolder, false, pattern.older, tag);
                break;
            case ScriptKind::Filter:
                registerScriptEffect<ScriptFilter>(file->path, subFolder, false, pattern.older, tag);
                break;
            case ScriptKind::Camera:
                registerScriptEffect<CameraScript>(file->path, subFolder, false, pattern.older, tag);
                break;
            case ScriptKind::SceneChange:
                registerScriptEffect<SceneChangeScript>(file->path, subFolder, false, pattern.older, tag);
                break;
            case ScriptKind::Movement: registerScriptMovement(file->path, subFolder, false, pattern.older, tag); break;
            }
        }
    }
}

// Runs after the scripts, so a plug-in whose name is already taken is reported as a duplicate and
// skipped. Without a hook there is nothing to register.
void EffectService::registerFilterPlugins()
{
    const auto& hook = effectHooks().filterPlugins;
    if (!hook) {
        return;
    }
    const std::vector<FilterPluginEntry> plugins = hook();
    for (const FilterPluginEntry& plugin : plugins) {
        const std::shared_ptr<EffectBase> effect = registerEffectPrototype(plugin.create, plugin.typeName);
        if (!effect) {
            continue;
        }
        // registerEffectPrototype returns the prototype and not its definition, and the label
        // belongs to the definition, hence this second lookup.
        const auto found = effects.find(effect->name);
        if (found == effects.end()) {
            throw System::makeException("Effect::EffectService::registerFilterPlugin", "not found script effect.");
        }
        EffectDefine& define = found->second;
        // The label is chosen in steps: a stored section keeps its own, then the plug-in's label
        // applies if it has one, then a default, one for inputs and another for the remaining
        // kinds.
        if (!define.hadStoredSection()) {
            if (!plugin.label.empty()) {
                define.label = plugin.label;
            } else {
                define.label = plugin.kind == EffectKind::Input ? L"カスタムオブジェクト" : L"加工";
            }
        }
    }
}

// Raises for an unknown name and attaches that name to the exception; createEffect and
// findDefaultEffect give null instead.
EffectDefine& EffectService::findEffect(const std::wstring& name)
{
    const auto found = effects.find(name);
    if (found == effects.end()) {
        throw System::makeException("Effect::EffectService::findEffect", "not found effect.",
                                    System::toNarrowAnsi(name));
    }
    return found->second;
}

std::shared_ptr<EffectBase> EffectService::createEffect(const std::wstring& name)
{
    const auto found = effects.find(name);
    if (found == effects.end()) {
        return nullptr;
    }
    return found->second.createEffect();
}

// Takes a single step through the "OldScript" table, whose keys are UTF-8. The result is not
// looked up again: with A to B and B to C stored, A gives B. When the settings, the table or the
// entry is absent, the old name comes back unchanged.
std::wstring EffectService::getNewEffectName(const std::wstring& oldName)
{
    System::IniFile* settings = effectSettings();
    if (settings == nullptr) {
        return oldName;
    }
    const System::IniFile::SectionMap* section = settings->findSectionMap("OldScript");
    if (section == nullptr) {
        return oldName;
    }
    const auto found = section->find(System::wideToUtf8(oldName));
    if (found == section->end()) {
        return oldName;
    }
    return System::utf8ToWide(found->second.text);
}

EffectBase* EffectService::findDefaultEffect(const std::wstring& name)
{
    const auto found = effects.find(name);
    return found != effects.end() ? found->second.prototype.get() : nullptr;
}

void EffectService::raiseDefaultEffectNotFound(const std::string& className)
{
    throw System::makeException("Effect::EffectService::getDefaultEffect", "default effect not found", className);
}

// A name that is still registered wins over a rename entry for it. An unknown name without an
// entry comes back unchanged, so findEffect raises for it.
EffectDefine& EffectService::findEffectByOldName(const std::wstring& name)
{
    const auto found = effects.find(name);
    if (found != effects.end()) {
        return found->second;
    }
    return findEffect(getNewEffectName(name));
}

MovementDefine& EffectService::findMovement(const std::wstring& name)
{
    const auto found = movements.find(name);
    if (found == movements.end()) {
        throw System::makeException("Effect::EffectService::findMovement", "not found movement.");
    }
    return found->second;
}

namespace {

// The value is either a menu kind that accepts several kinds of definition or a plain kind, which
// the default branch compares exactly; 0 accepts everything.
bool kindFits(EffectMenuDefine& define, std::uint8_t menuKind)
{
    const std::uint8_t kind = define.getKind();
    switch (menuKind) {
    case 0: return true;
    case MenuKind::NewObject:
        if (kind == EffectKind::Input || kind == EffectKind::Control || kind == MenuKind::ObjectAlias) {
            return true;
        }
        // An effect of another kind still belongs in the new-object menu when its prototype names
        // a default input effect. A definition that is no EffectDefine has no prototype to ask and
        // is turned down.
        if (auto* effect = dynamic_cast<EffectDefine*>(&define)) {
            return effect->prototype->getDefaultInputEffect() != nullptr;
        }
        return false;
    case MenuKind::Filter:
    case MenuKind::FilterOfFilterObject: return kind == EffectKind::Filter || kind == MenuKind::EffectAlias;
    case MenuKind::FilterObject:
        return kind == EffectKind::Filter || kind == EffectKind::Control || kind == MenuKind::ObjectAlias;
    default: return kind == menuKind;
    }
}

// Second gate after kindFits, splitting by the filter-object flag: the new-object menu takes
// definitions without it, the two filter-object menus need it, and the Control menu also wants a
// filter medium of None.
bool filterObjectFits(EffectMenuDefine& define, std::uint8_t menuKind)
{
    switch (menuKind) {
    case MenuKind::NewObject: return !define.isFilterObject();
    case MenuKind::FilterObject:
    case MenuKind::FilterOfFilterObject: return define.isFilterObject();
    case EffectKind::Control: return define.getFilterMedia() == EffectMedia::None && define.isFilterObject();
    default: return true;
    }
}

void sortByOrder(std::vector<EffectMenuDefine*>& list)
{
    // Stable, so equal order numbers keep the sequence in which the entries were collected.
    std::stable_sort(list.begin(), list.end(),
                     [](const EffectMenuDefine* a, const EffectMenuDefine* b) { return a->order < b->order; });
}

}  // namespace

// The pointers lead into the effect map and the alias list and own nothing. reloadAlias destroys
// the aliases, so a list must not be kept across that call.
std::vector<EffectMenuDefine*> EffectService::getEffectMenuList(std::uint8_t menuKind, std::uint8_t mediaFilter)
{
    std::vector<EffectMenuDefine*> list;
    if (mediaFilter == EffectMedia::None) {
        return list;
    }
    const auto consider = [&](EffectMenuDefine& define) {
        if (define.isHiddenFromMenus() || !kindFits(define, menuKind) || !fits(mediaFilter, define.getMedia())
            || !filterObjectFits(define, menuKind)) {
            return;
        }
        list.push_back(&define);
    };
    for (auto& [name, define] : effects) {
        consider(define);
    }
    for (auto& alias : aliases) {
        consider(*alias);
    }
    // Effects were collected in the map's own sequence and aliases after them; the shared counter
    // lets one sort put both into registration order.
    sortByOrder(list);
    return list;
}

std::vector<EffectMenuDefine*> EffectService::getEffectList()
{
    std::vector<EffectMenuDefine*> list;
    for (auto& [name, define] : effects) {
        list.push_back(&define);
    }
    sortByOrder(list);
    return list;
}

// Covers the labels of effects as well as aliases, including entries hidden from menus, since
// getEffectList filters nothing. Sorting comes first so that each label stands where its earliest
// user does: A, B, A gives A, B.
std::vector<std::wstring> EffectService::getAliasLabelList()
{
    std::vector<EffectMenuDefine*> all = getEffectList();
    for (auto& alias : aliases) {
        all.push_back(alias.get());
    }
    sortByOrder(all);
    std::vector<std::wstring> labels;
    std::unordered_set<std::wstring> seen;
    for (const EffectMenuDefine* define : all) {
        if (!define->label.empty() && seen.insert(define->label).second) {
            labels.push_back(define->label);
        }
    }
    return labels;
}

std::vector<MovementDefine*> EffectService::getMovementList(
    const std::function<void(std::vector<MovementDefine*>&)>& appender)
{
    std::vector<MovementDefine*> list;
    for (auto& [name, define] : movements) {
        if (define.movement->listed != 0) {
            list.push_back(&define);
        }
    }
    // The appender works on the unsorted list, so what it adds is placed by order number instead
    // of at the end. Definitions added must outlive the returned list.
    if (appender) {
        appender(list);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const MovementDefine* a, const MovementDefine* b) { return a->order < b->order; });
    return list;
}

// Judges by the extension alone and does not ask for the file's contents; without a hook no path
// counts as input.
bool EffectService::isInputFile(const std::wstring& path)
{
    const auto& hook = effectHooks().hasInputExtension;
    if (!hook) {
        return false;
    }
    const std::wstring extension = System::FileName::getExtension(path);
    return hook(extension, InputStream::Video) || hook(extension, InputStream::Audio);
}

// Asks for the file as video first and as audio only when that gave nothing. The names returned
// are string literals, so the pointer stays valid; null means that no input effect suits the file.
const wchar_t* EffectService::getInputEffectName(const std::wstring& path)
{
    const auto& hooks = effectHooks();
    if (!hooks.hasInputExtension || !hooks.getInputFile) {
        return nullptr;
    }
    const std::wstring extension = System::FileName::getExtension(path);
    std::optional<InputFileInfo> file;
    if (hooks.hasInputExtension(extension, InputStream::Video)) {
        file = hooks.getInputFile(path, InputStream::Video);
    }
    if (!file && hooks.hasInputExtension(extension, InputStream::Audio)) {
        file = hooks.getInputFile(path, InputStream::Audio);
    }
    if (!file) {
        return nullptr;
    }
    if (!file->video) {
        return file->audio ? L"音声ファイル" : nullptr;
    }
    // Fewer than two frames do not make a video: one frame with sound, such as a song with a cover
    // picture, counts as audio, and one frame without sound as an image. From two frames on it is
    // a video.
    if (file->videoFrameCount < 2) {
        return file->audio ? L"音声ファイル" : L"画像ファイル";
    }
    return L"動画ファイル";
}

// Drops the old definitions and reads the folder anew, object aliases before effect aliases, each
// group by file name. The counter is not set back, so reloaded aliases sort behind everything
// registered earlier.
void EffectService::reloadAlias()
{
    aliases.clear();
    const std::wstring folder = System::FileName::expandedPath(L"%Alias%");
    const std::pair<const wchar_t*, std::uint8_t> kinds[] = {{L"object", MenuKind::ObjectAlias},
                                                             {L"effect", MenuKind::EffectAlias}};
    for (const auto& [extension, kind] : kinds) {
        const auto files = System::File::findFiles(folder + L"/*." + extension);
        for (const System::File::Entry* file : System::File::sortByName(files)) {
            const std::wstring aliasName = System::FileName::getBaseName(file->path);
            try {
                // The number is drawn before the constructor runs, so unlike a failed effect, a
                // failed alias uses one up. The failure is shown and the remaining files are still
                // read.
                aliases.push_back(std::make_unique<AliasDefine>(*this, aliasName, extension, kind, registrationCount++));
                System::Log::infoW("Effect::EffectService::reloadAlias", L"register alias [%s]", aliasName.c_str());
            } catch (const std::exception& e) {
                showError(System::formatString(L"Failed to register alias. [%s]\n\n%s", aliasName.c_str(),
                                               System::toWideAnsi(e.what()).c_str()));
            }
        }
    }
}

// Changes the first alias of that name in memory only, and an unknown name is ignored. The next
// reloadAlias builds new definitions in place of the changed one.
void EffectService::setAliasLabel(const std::wstring& aliasName, const std::wstring& label)
{
    for (auto& alias : aliases) {
        if (alias->aliasName == aliasName) {
            alias->label = label;
            return;
        }
    }
}

// Rows come grouped by type because each type takes its own pass: filters, inputs, cameras, then
// movements. Scripts whose folder does not start with the expanded %Script% path are left out.
std::vector<ModuleInfo> EffectService::getModuleInfoList()
{
    std::vector<ModuleInfo> rows;
    const std::wstring prefix = System::FileName::expandedPath(L"%Script%");
    const auto& labelHook = effectHooks().moduleTypeLabel;
    // The host supplies the label, empty without a hook, and it is translated only while a
    // translation is active.
    const auto typeLabel = [&](int type) {
        std::wstring label = labelHook ? labelHook(type) : std::wstring();
        auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
        if (translate != nullptr && Translate::TranslateService::isActive()) {
            label = translate->translateMenu(label.c_str());
        }
        return label;
    };
    const auto visitEffects = [&](auto isType, int type) {
        for (auto& [name, define] : effects) {
            auto* script = dynamic_cast<ScriptEffect*>(define.prototype.get());
            // The null test has to stand first, as the last condition reads the script's resource.
            if (script == nullptr || !isType(define.prototype.get())
                || !startsWithNoCase(script->getScriptResource()->folder, prefix)) {
                continue;
            }
            rows.push_back({name, std::wstring(), typeLabel(type), std::wstring(), type});
        }
    };
    visitEffects([](EffectBase* e) { return dynamic_cast<ScriptFilter*>(e) != nullptr; }, 1);
    visitEffects([](EffectBase* e) { return dynamic_cast<ScriptInput*>(e) != nullptr; }, 2);
    visitEffects([](EffectBase* e) { return dynamic_cast<CameraScript*>(e) != nullptr; }, 3);
    for (auto& [name, define] : movements) {
        auto* script = dynamic_cast<ScriptMovement*>(define.movement.get());
        if (script != nullptr && startsWithNoCase(script->folder, prefix)) {
            rows.push_back({name, script->information, typeLabel(4), std::wstring(), 4});
        }
    }
    return rows;
}

// Compares names and not C++ types: true when the key is registered and the effect bears its
// prototype's name. An unknown key gives false instead of raising.
bool EffectService::isRegisteredType(const EffectBase& effect, const wchar_t* key) const
{
    const auto found = effects.find(key);
    return found != effects.end() && found->second.prototype->name == effect.name;
}

}  // namespace Effect

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Singleton.h"
#include "effect/AliasDefine.h"
#include "effect/EffectDefine.h"
#include "effect/movement/MovementDefine.h"
#include "effect/movement/MovementParamsManager.h"
#include "effect/PaletteManager.h"

namespace Effect {

class EffectBase;
class MovementBase;

// One script loaded from the "%Script%" tree, as the module list shows it.
struct ModuleInfo {
    std::wstring name;
    std::wstring information;
    std::wstring typeLabel;
    std::wstring note;
    std::int32_t type = 0;
};

// The registry of every effect and movement: built-ins, scripts, filter
// plug-ins and alias files. Filled by the constructor and only read afterwards,
// except for script texts (reloaded under the edit lock) and the aliases.
class EffectService {
public:
    // Registers movements, built-in effects, scripts, filter plug-ins and
    // aliases, then loads the movement parameter sets and the palettes.
    EffectService();
    ~EffectService();
    EffectService(const EffectService&) = delete;
    EffectService& operator=(const EffectService&) = delete;

    // Registers a prototype built from the arguments; empty when the name is
    // taken or building failed (both already shown to the user).
    template <class T, class... Args>
    std::shared_ptr<EffectBase> registerEffect(Args&&... args)
    {
        return registerEffectPrototype(
            [&]() -> std::shared_ptr<EffectBase> { return std::make_shared<T>(std::forward<Args>(args)...); },
            System::typeDisplayName(typeid(T).name()));
    }

    template <class T, class... Args>
    std::shared_ptr<MovementBase> registerMovement(Args&&... args)
    {
        return registerMovementPrototype(
            [&]() -> std::shared_ptr<MovementBase> { return std::make_shared<T>(std::forward<Args>(args)...); },
            System::typeDisplayName(typeid(T).name()));
    }

    // Registers (or, after start-up, reloads) the scripts of one file as effects of class T.
    template <class T>
    void registerScriptEffect(const std::wstring& path, const std::optional<std::wstring>& folderLabel,
                              bool combined, bool older, const char* engineTag)
    {
        registerScriptFile(path, folderLabel, combined, older, engineTag,
                           [this](const std::wstring& name) { return registerEffect<T>(name); });
    }

    void registerScriptMovement(const std::wstring& path, const std::optional<std::wstring>& folderLabel,
                                bool combined, bool older, const char* engineTag);
    // The combined files, then "%Script%" and its sub-folders. After start-up it only replaces script texts.
    void registerScripts();
    void registerFilterPlugins();

    // Raises "not found effect." with the name as note.
    EffectDefine& findEffect(const std::wstring& name);
    // Empty for a name that is not registered.
    std::shared_ptr<EffectBase> createEffect(const std::wstring& name);
    EffectDefine& findEffectByOldName(const std::wstring& name);
    // The registered prototype of that exact name as T; raises "default effect not found"
    // naming T when the name is not registered or its prototype is of another class.
    template <class T>
    T& getDefaultEffect(const std::wstring& name)
    {
        T* found = dynamic_cast<T*>(findDefaultEffect(name));
        if (found == nullptr) {
            raiseDefaultEffectNotFound(System::typeDisplayName(typeid(T).name()));
        }
        return *found;
    }
    // Null when the name is not registered.
    EffectBase* findDefaultEffect(const std::wstring& name);
    [[noreturn]] static void raiseDefaultEffectNotFound(const std::string& className);
    std::wstring getNewEffectName(const std::wstring& oldName);
    // Raises "not found movement.".
    MovementDefine& findMovement(const std::wstring& name);

    // Menu kinds: 0 all, an effect kind, 100/101 aliases, 200 new object,
    // 201 filters, 202 filter objects, 203 filters of a filter object.
    std::vector<EffectMenuDefine*> getEffectMenuList(std::uint8_t menuKind, std::uint8_t mediaFilter);
    std::vector<EffectMenuDefine*> getEffectList();
    std::vector<std::wstring> getAliasLabelList();
    std::vector<MovementDefine*> getMovementList(
        const std::function<void(std::vector<MovementDefine*>&)>& appender = nullptr);

    bool isInputFile(const std::wstring& path);
    // The loader effect's name for a media file, or null.
    const wchar_t* getInputEffectName(const std::wstring& path);

    void reloadAlias();
    void setAliasLabel(const std::wstring& aliasName, const std::wstring& label);
    std::vector<ModuleInfo> getModuleInfoList();

    // Whether the effect is of the type registered under the key (identity of the name text).
    bool isRegisteredType(const EffectBase& effect, const wchar_t* key) const;
    std::int32_t getRegistrationCount() const { return registrationCount; }
    bool isInitialized() const { return initialized; }
    const std::vector<std::unique_ptr<AliasDefine>>& getAliases() const { return aliases; }

    // Called by the built-in list right after its tenth effect.
    void recordTextPrototype();

    // Set during start-up and read for identity tests; null while no service exists.
    static MovementBase* getNoMove();
    static MovementBase* getLinearSpeedMove();
    static MovementBase* getMovieRangeMove();
    static EffectBase* getTextPrototype();

    MovementParamsManager movementParams;
    PaletteManager paletteManager;

private:
    std::shared_ptr<EffectBase> registerEffectPrototype(const std::function<std::shared_ptr<EffectBase>()>& build,
                                                        const std::string& typeName);
    std::shared_ptr<MovementBase> registerMovementPrototype(
        const std::function<std::shared_ptr<MovementBase>()>& build, const std::string& typeName);
    void registerScriptFile(const std::wstring& path, const std::optional<std::wstring>& folderLabel, bool combined,
                            bool older, const char* engineTag,
                            const std::function<std::shared_ptr<EffectBase>(const std::wstring&)>& registerOne);
    void registerScriptFolder(const std::optional<std::wstring>& subFolder);
    void recordDefaultMovements();

    bool initialized = false;
    std::int32_t registrationCount = 0;
    // Declared first, so the movements outlive the prototypes whose number tracks point at them.
    std::unordered_map<std::wstring, MovementDefine> movements;
    std::unordered_map<std::wstring, EffectDefine> effects;
    std::vector<std::unique_ptr<AliasDefine>> aliases;
};

}  // namespace Effect

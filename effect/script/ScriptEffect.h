#pragma once

#include <map>
#include <memory>
#include <string>

#include "effect/EffectBase.h"
#include "effect/script/ScriptFileParser.h"

namespace Plugin {
class ScriptPlugin;
}

namespace Effect {

class EffectItem;

// What every instance of one script effect type shares: its name (the type's
// name text), its script text and the folder of its file.
struct ScriptResource {
    explicit ScriptResource(std::wstring name) : name(std::move(name)) {}

    const std::wstring name;
    std::string text;
    std::wstring folder;
    // The file the script was registered from; a reload refreshes it from that file only.
    std::wstring path;
    // Written for the "lua" engine (older script files).
    bool lua = false;
    // The engine that runs the text.
    std::shared_ptr<Plugin::ScriptPlugin> engine;
};

// Base of the effects that run a script. The header directives and the engine
// that runs the text come with the script engine.
class ScriptEffect : public EffectBase {
public:
    ~ScriptEffect() override;

    // Takes the entry's text; the name is the one the type was made with.
    // labelTarget: where a header's label goes, or null when the user's label stands.
    void loadScript(ScriptEntry&& entry, const std::wstring& folder, std::wstring* labelTarget, const char* engineTag);
    // Replaces the text of a registered script.
    void reloadScript(ScriptEntry&& entry);

    const std::shared_ptr<ScriptResource>& getScriptResource() const { return resource; }

    // The items a script's header makes, by their script name ("track0", "@local speed"),
    // published to every run. Each is also in the item list.
    std::map<std::string, std::unique_ptr<EffectItem>> scriptItems;

protected:
    // A script type: its name text lives in the resource.
    ScriptEffect(std::shared_ptr<ScriptResource> resource, std::uint8_t kind, std::uint8_t media,
                 const wchar_t* category);
    // A built-in type with its own static name.
    ScriptEffect(const wchar_t* name, std::uint8_t kind, std::uint8_t media, const wchar_t* category);

    std::shared_ptr<ScriptResource> resource;
};

}  // namespace Effect

#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/OperationTable.h"
#include "effect/script/ScriptFileParser.h"

namespace Plugin {
class ScriptPlugin;
}

namespace Render {
class RenderVideoTargetObject;
}

namespace Effect {

class EffectItem;
class EffectItemNumber;
struct ScriptShaderTable;

// Key (UTF-8) to the item a script's header made; "track0", "@local speed", "data.buf".
using ScriptItemMap = std::map<std::string, std::unique_ptr<EffectItem>>;

// What every instance of one script effect type shares: its name (the type's
// name text), its script text, its engine and the header's item template.
struct ScriptResource {
    explicit ScriptResource(std::wstring name) : name(std::move(name)) {}

    const std::wstring name;
    // The text of "--information".
    std::wstring information;
    std::wstring folder;
    std::string text;
    // The engine that runs the text.
    std::shared_ptr<Plugin::ScriptPlugin> engine;
    // The prototype's items in header order; copies clone them without reading the text.
    std::vector<const ScriptItemMap::value_type*> templates;
    // Written for the "lua" engine (older script files).
    bool lua = false;
    // The file the script was registered from; a reload refreshes it from that file only.
    std::wstring path;
    // Compiled on the first shader request; a reload drops it.
    std::shared_ptr<ScriptShaderTable> shaders;
};

// Base of the effects that run a script.
class ScriptEffect : public EffectBase {
public:
    ~ScriptEffect() override;

    // Takes the entry's text and reads its header. The name is the one the type was made with.
    // labelTarget: where a header's label goes, or null when the user's label stands.
    void loadScript(ScriptEntry&& entry, const std::wstring& folder, std::wstring* labelTarget, const char* engineTag);
    // Replaces the text of a registered script; its items stay as the header made them.
    void reloadScript(ScriptEntry&& entry);
    // Reads the header directives of the resource's text into items, once per script type.
    void makeScriptParams(std::wstring* labelTarget, const char* engineTag);

    // A drag of a handle that obj.setanchor made writes the points back where they came from.
    bool anchorEvent(Anchor::AnchorItemParam& record, std::int32_t flags) override;
    void createResource() override;
    // Links to the prototype's resource and clones its item template.
    void shareResource(EffectBase& prototype) override;

    const std::shared_ptr<ScriptResource>& getScriptResource() const { return resource; }

    // Number item "track0" … "track2", or null.
    EffectItemNumber* findTrackItem(std::int32_t index) const;
    // The "@local" number items of a comma list, in order; empty when fewer than two are found.
    std::vector<EffectItemNumber*> findTrackGroupMembers(const std::string& list) const;
    // Values of d track items (or of the listed ones) at n section points, point after point.
    std::vector<float> getTrackPointValues(const Render::RenderVideoTargetObject& context, std::int32_t d,
                                           std::int32_t n) const;
    std::vector<float> getGroupPointValues(const Render::RenderVideoTargetObject& context, const std::string& list,
                                           std::int32_t d, std::int32_t n) const;
    // The numbers of a table value item, read up to the first piece that is no number.
    std::vector<float> readValueList(const std::string& name) const;
    void writeValueList(const std::string& name, const std::vector<float>& values);

    static const OperationTable operationTable;

    // The items a script's header makes, by their script name, published to every run.
    // Each is also in the item list.
    ScriptItemMap scriptItems;
    // The script text comes from the project, not from a trusted file: each run gets a
    // restricted state of its own.
    bool runsProjectText = false;

protected:
    // A script type: its name text lives in the resource.
    ScriptEffect(std::shared_ptr<ScriptResource> resource, std::uint8_t kind, std::uint8_t media,
                 const wchar_t* category);
    // A built-in type with its own static name.
    ScriptEffect(const wchar_t* name, std::uint8_t kind, std::uint8_t media, const wchar_t* category);

    std::shared_ptr<ScriptResource> resource;

    // One run of the resource's script over the image: what it handed back; a failing run is
    // logged as "script exception: %s" under the place and gives no image.
    std::unique_ptr<Media::ResourceBuffer> runResourceScript(Render::RenderVideoTargetObject& context,
                                                             std::unique_ptr<Media::ResourceBuffer> image,
                                                             const char* place);

private:
    // A number group over two or three earlier "@local" tracks; none for fewer.
    void createTrackGroupItem(const std::string& key, const std::wstring& label);
    EffectItem* findValueItem(const std::string& name) const;
    // A figure of the list by name, or a name of no entry kept as it stands.
    std::unique_ptr<EffectItem> makeFigureItem(const std::wstring& label, const std::wstring& figure);
    float pointValue(const Render::RenderVideoTargetObject& context, const EffectItemNumber& item,
                     std::int32_t point) const;
    friend class ScriptParamsParser;
};

}  // namespace Effect

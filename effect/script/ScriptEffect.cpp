#include "effect/script/ScriptEffect.h"

#include <cstring>

#include "effect/item/EffectItem.h"

namespace Effect {

ScriptEffect::ScriptEffect(std::shared_ptr<ScriptResource> resource, std::uint8_t kind, std::uint8_t media,
                           const wchar_t* category)
    : EffectBase(resource->name.c_str(), kind, media, category), resource(std::move(resource))
{
}

ScriptEffect::ScriptEffect(const wchar_t* name, std::uint8_t kind, std::uint8_t media, const wchar_t* category)
    : EffectBase(name, kind, media, category), resource(std::make_shared<ScriptResource>(name))
{
}

ScriptEffect::~ScriptEffect() = default;

void ScriptEffect::loadScript(ScriptEntry&& entry, const std::wstring& folder, std::wstring*, const char* engineTag)
{
    resource->text = std::move(entry.second);
    resource->folder = folder;
    resource->lua = engineTag != nullptr && std::strcmp(engineTag, "lua") == 0;
}

void ScriptEffect::reloadScript(ScriptEntry&& entry)
{
    resource->text = std::move(entry.second);
}

}  // namespace Effect

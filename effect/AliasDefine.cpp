/*
 * Presents an alias file as a menu entry whose classification is borrowed from a registered
 * effect. Name and path come from the constructor arguments alone, while the media queries open
 * the file on demand and keep the result in members. Creating an object or adding to one is handed
 * to the effect hooks with the file path.
 */
#include "effect/AliasDefine.h"

#include <exception>

#include "core/FileName.h"
#include "core/IniFile.h"
#include "effect/EffectDefine.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"

namespace Effect {

// The extension leads here but ends the file path: alias "Title" with "object" gives
// "object.Title" for the base and "%Alias%/Title.object" in getFilePath.
AliasDefine::AliasDefine(EffectService& service, const std::wstring& aliasName, const std::wstring& extension,
                         std::uint8_t kind, std::int32_t order)
    : EffectMenuDefine("Effect", extension + L"." + aliasName, order, std::wstring(), true),
      aliasName(aliasName),
      extension(extension),
      kind(kind),
      service(service)
{
}

AliasDefine::~AliasDefine() = default;

std::wstring AliasDefine::getName() const
{
    return aliasName;
}

std::uint8_t AliasDefine::getKind()
{
    return kind;
}

std::uint8_t AliasDefine::getMedia()
{
    if (media == 0) {
        loadAliasInfo();
    }
    return media;
}

std::uint8_t AliasDefine::getFilterMedia()
{
    // Tests media, not filterMedia, because loadAliasInfo sets media last and so it alone tells
    // whether the file has been read.
    if (media == 0) {
        loadAliasInfo();
    }
    return filterMedia;
}

bool AliasDefine::isFilterObject()
{
    if (media == 0) {
        loadAliasInfo();
    }
    return filterObject;
}

void AliasDefine::createObject(std::int32_t layer, std::int32_t frame, bool)
{
    if (effectHooks().loadObjectAlias) {
        effectHooks().loadObjectAlias(getFilePath(), layer, frame);
    }
}

void AliasDefine::addToObject(const std::shared_ptr<Edit::Object>& object, EffectBase* reference, bool flag)
{
    if (effectHooks().loadEffectAlias) {
        effectHooks().loadEffectAlias(object, getFilePath(), reference, flag);
    }
}

std::wstring AliasDefine::getFilePath() const
{
    return System::FileName::expandedPath(L"%Alias%/" + aliasName + L"." + extension);
}

void AliasDefine::loadAliasInfo()
{
    try {
        System::IniFile file;
        file.loadFile(getFilePath());
        // The first of "Effect.0", "Object.0" and "0.0" that exists with content decides; later
        // ones are not looked at.
        for (const char* prefix : {"Effect", "Object", "0"}) {
            const std::string name = std::string(prefix) + ".0";
            const System::IniFile::SectionMap* map = file.findSectionMap(name);
            if (map == nullptr || map->empty()) {
                continue;
            }
            const std::wstring effectName = file.getSection(name).getValue("effect.name").toString();
            EffectDefine& define = service.findEffect(effectName);
            const std::uint8_t firstMedia = define.getMedia();
            filterMedia = define.getFilterMedia();
            filterObject = define.isFilterObject();
            // Assigned after the other two queries have succeeded: if one of them throws, media is
            // still 0 and a later call tries again.
            media = firstMedia;
            return;
        }
    } catch (const std::exception&) {
        // The alias stays unclassified; menus that accept every media still list it.
    }
}

}  // namespace Effect

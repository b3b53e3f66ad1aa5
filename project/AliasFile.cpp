#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/ObjectAliasData.h"

// Not yet built: the alias readers.
namespace Edit {

std::shared_ptr<Object> LayerObjectManager::loadObjectAliasFile(System::IniFile&, std::int32_t, std::int32_t,
                                                                std::int32_t, bool)
{
    return {};
}
std::shared_ptr<Object> LayerObjectManager::loadObjectAliasFileEffect(System::IniFile&, std::int32_t, std::int32_t,
                                                                      std::int32_t)
{
    return {};
}
std::unique_ptr<ObjectAliasData> LayerObjectManager::loadObjectAliasFileToObjectList(System::IniFile&)
{
    return std::make_unique<ObjectAliasData>();
}
void LayerObjectManager::pushObjectAliasFileToObjectList(System::IniFile&, const std::string&, GroupIdMap&,
                                                         ObjectAliasData&)
{
}
void Object::loadEffectAliasFile(System::IniFile&, const Effect::EffectBase*) {}

}  // namespace Edit

/*
 * Binds a menu entry's label, order and hide flag to a settings section named after its kind and
 * identifier.
 */
#include "core/MenuDefineBase.h"

#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Text.h"

namespace Menu {

namespace {

bool storeHolds(const std::string& name)
{
    const System::IniFile* store = Setting::getUserSettingStore();
    return store != nullptr && store->hasSection(name);
}

}  // namespace

// Members are built in the order of their declaration: sectionName before the section that takes
// its characters, and storedSection before storage, so the store is asked before storage is
// attached. An unlisted entry starts with hide at 1.
MenuDefineBase::MenuDefineBase(const char* kind, const std::wstring& identifier, std::int32_t defaultOrder,
                               const std::wstring& defaultLabel, bool listed)
    : sectionName(std::string(kind) + "." + System::wideToUtf8(identifier)),
      labelParameter(section, "label", label, defaultLabel),
      orderParameter(section, "order", order, defaultOrder),
      hideParameter(section, "hide", hide, listed ? 0 : 1),
      storedSection(storeHolds(sectionName)),
      storage(section, Setting::getUserSettingStore())
{
}

MenuDefineBase::~MenuDefineBase() = default;

std::wstring MenuDefineBase::getDisplayName() const
{
    return getName();
}

}  // namespace Menu

/*
 * Ties a menu entry's label, order and visibility to its own section of the user settings.
 */
#include "media/MenuDefineBase.h"

#include "core/SettingService.h"
#include "core/Text.h"

namespace Menu {

// Member order matters: section_ takes its name from sectionName_, and the parameters need
// section_. A visible entry defaults to hide 0.
MenuDefineBase::MenuDefineBase(const char* prefix, const std::wstring& name, std::int32_t order,
                               const std::wstring& label, bool visible)
    : sectionName_(std::string(prefix) + "." + System::wideToUtf8(name)),
      section_(sectionName_.c_str()),
      labelParameter_(section_, "label", this->label, label),
      orderParameter_(section_, "order", this->order, order),
      hideParameter_(section_, "hide", hide, visible ? 0 : 1),
      storage_(section_, Setting::getUserSettingStore())
{
}

MenuDefineBase::~MenuDefineBase() = default;

const std::wstring& MenuDefineBase::getMenuName() const
{
    return getName();
}

}  // namespace Menu

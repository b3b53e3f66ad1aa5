#pragma once

#include "core/Config.h"

#include <cstdint>
#include <string>

namespace Menu {

// A user-configurable menu entry: section "<prefix>.<name>" of the user
// settings store with "label", "order" and "hide", loaded when the entry is
// built and saved when it is destroyed.
// Least form for the font registry; the menu framework completes it.
class MenuDefineBase {
public:
    MenuDefineBase(const char* prefix, const std::wstring& name, std::int32_t order, const std::wstring& label,
                   bool visible);
    virtual ~MenuDefineBase();
    MenuDefineBase(const MenuDefineBase&) = delete;
    MenuDefineBase& operator=(const MenuDefineBase&) = delete;

    virtual const std::wstring& getName() const = 0;
    virtual const std::wstring& getMenuName() const;

    std::wstring label;
    std::int32_t order = 0;
    std::int32_t hide = 0;

private:
    std::string sectionName_;
    System::Config::Section section_;
    System::Config::String labelParameter_;
    System::Config::Int orderParameter_;
    System::Config::Int hideParameter_;
    System::Config::SectionStorage storage_;
};

}  // namespace Menu

#pragma once

#include <cstdint>
#include <string>

#include "core/Config.h"

namespace Menu {

// A menu entry with three user settings kept in its own section of the user
// settings store: "label" (sub-menu path), "order" (sort key) and "hide".
class MenuDefineBase {
public:
    // kind: "Effect", "Movement", ...; the section is kind + "." + identifier in UTF-8.
    // Loads the section at once; destruction writes all three keys back.
    MenuDefineBase(const char* kind, const std::wstring& identifier, std::int32_t defaultOrder,
                   const std::wstring& defaultLabel, bool listed);
    virtual ~MenuDefineBase();
    MenuDefineBase(const MenuDefineBase&) = delete;
    MenuDefineBase& operator=(const MenuDefineBase&) = delete;

    virtual std::wstring getName() const = 0;
    virtual std::wstring getDisplayName() const;

    // Whether the user settings store held this entry's section when it was made.
    bool hadStoredSection() const { return storedSection; }

    const std::string sectionName;
    System::Config::Section section{sectionName.c_str()};
    std::wstring label;
    std::int32_t order = 0;
    std::int32_t hide = 0;

private:
    System::Config::String labelParameter;
    System::Config::Int orderParameter;
    System::Config::Int hideParameter;
    bool storedSection = false;
    System::Config::SectionStorage storage;
};

}  // namespace Menu

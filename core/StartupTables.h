#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/IniFile.h"

// Process-wide tables that code all over the editor reads; each is complete
// before its first use and never changes afterwards.
namespace System {

struct NamedColor {
    float red;
    float green;
    float blue;
    float alpha;
    const wchar_t* name;
};

// White, red, yellow, green, aqua, blue, magenta, black: the default palette's rows.
const std::array<NamedColor, 8>& namedColors();

// Labels of the module lists, indexed by module type (0 is empty).
const std::array<std::wstring, 10>& moduleTypeLabels();

// The timeline's frame zoom steps, ascending.
const std::vector<std::int32_t>& frameZoomLevels();

// Descriptions of file-dialog filter entries.
namespace FilterDescription {
extern const wchar_t* const kProject;
extern const wchar_t* const kScene;
extern const wchar_t* const kObject;
extern const wchar_t* const kAll;
}  // namespace FilterDescription

// Each thread's own narrow text: texts handed to plug-ins stay valid until the
// same thread's next such call.
std::string& threadTextBuffer();

// What section and key lookups return when they find nothing.
IniFile::SectionMap& sharedEmptySection();
const std::string& sharedEmptySectionName();
const IniFile::VALUE& sharedEmptyValue();

}  // namespace System

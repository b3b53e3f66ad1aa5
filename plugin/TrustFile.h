#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Plugin {

// The sections of module.ini in the order they first appear, each with its
// first "trust" value; the ini file's own table keeps no order, and the list
// stops at the first section without one.
struct TrustFileSection {
    std::string name;
    // Unset when the section has no "trust" or it is not a number.
    std::optional<int> trust;
};

// Lines as the ini reader takes them: LF or CR LF, ";" comments, "[name]" sections, "key=value".
std::vector<TrustFileSection> readTrustFile(std::string_view text);

}  // namespace Plugin

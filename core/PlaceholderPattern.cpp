/*
 * Keeps one compiled wide-character regex that its callers share by reference.
 */
#include "core/PlaceholderPattern.h"

namespace System {

const std::wregex& placeholderPattern()
{
    static const std::wregex pattern(L"\\{(.+?)\\}", std::regex::ECMAScript);
    return pattern;
}

}  // namespace System

/*
 * Holds one process-wide list of names, empty at first, which setNames replaces whole and getNames
 * lends out by reference.
 */
#include "effect/FontFamilyList.h"

#include <utility>

namespace Effect {

namespace {

std::vector<std::wstring>& names()
{
    static std::vector<std::wstring> instance;
    return instance;
}

}  // namespace

void FontFamilyList::setNames(std::vector<std::wstring> value)
{
    names() = std::move(value);
}

const std::vector<std::wstring>& FontFamilyList::getNames()
{
    return names();
}

}  // namespace Effect

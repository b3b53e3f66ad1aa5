/*
 * Holds one shared table of names, replaced as a whole by setNames and read by position or by
 * name.
 */
#include "effect/YuvEntryList.h"

namespace Effect {

namespace {

struct Entries {
    std::vector<std::wstring> names;
    std::unordered_map<std::wstring, std::int32_t> indexes;
};

Entries& entries()
{
    static Entries instance;
    return instance;
}

}  // namespace

void YuvEntryList::setNames(const std::vector<std::wstring>& names)
{
    Entries& e = entries();
    e.names = names;
    e.indexes.clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // emplace keeps the first index of a repeated name: after {A, B, A}, findIndex(A) gives 0,
        // while getName(2) still gives A.
        e.indexes.emplace(names[i], static_cast<std::int32_t>(i));
    }
}

std::size_t YuvEntryList::getCount()
{
    return entries().names.size();
}

const std::wstring& YuvEntryList::getName(std::size_t index)
{
    return entries().names.at(index);
}

std::int32_t YuvEntryList::findIndex(const std::wstring& name)
{
    const auto found = entries().indexes.find(name);
    return found == entries().indexes.end() ? -1 : found->second;
}

}  // namespace Effect

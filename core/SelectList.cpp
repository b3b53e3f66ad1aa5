#include "core/SelectList.h"

#include <stdexcept>

namespace System {

SelectList::SelectList(std::initializer_list<Pair> pairs)
{
    for (const auto& [value, name] : pairs) {
        names.emplace(value, name);
    }
    rebuildIndex();
}

const wchar_t* SelectList::findName(std::int32_t value) const
{
    const auto it = names.find(value);
    if (it == names.end()) {
        throw std::out_of_range("invalid map<K, T> key");
    }
    return it->second;
}

std::int32_t SelectList::findValue(const std::wstring& name) const
{
    const auto it = values.find(name);
    if (it == values.end()) {
        throw std::out_of_range("invalid unordered_map<K, T> key");
    }
    return it->second;
}

bool SelectList::containsValue(std::int32_t value) const
{
    return names.find(value) != names.end();
}

bool SelectList::containsName(const std::wstring& name) const
{
    return values.find(name) != values.end();
}

const std::map<std::int32_t, const wchar_t*>& SelectList::getNames() const
{
    return names;
}

void SelectList::insertValue(std::int32_t value, const wchar_t* name)
{
    names.emplace(value, name);
    rebuildIndex();
}

void SelectList::rebuildIndex()
{
    // Walking in value order makes the smallest value of a repeated name win.
    for (const auto& [value, name] : names) {
        values.emplace(name, value);
    }
}

}  // namespace System

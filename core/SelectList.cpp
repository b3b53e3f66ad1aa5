/*
 * Keeps an ordered map from values to names and a hash index from names back to values. The
 * constructor and insertValue fill the map first and then bring the index up to date from it.
 * Lookups read one of the two, and getName adds translation on top.
 */
#include "core/SelectList.h"

#include <stdexcept>

#include "core/Singleton.h"
#include "core/TranslateService.h"

namespace System {

std::size_t SelectList::NameHash::operator()(const std::wstring& name) const
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const auto mix = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    };
    const auto unit = [&mix](std::uint32_t u) {
        mix(static_cast<std::uint8_t>(u & 0xff));
        mix(static_cast<std::uint8_t>(u >> 8));
    };
    for (const wchar_t c : name) {
        const auto code = static_cast<std::uint32_t>(c);
        if (code >= 0x10000) {
            // Beyond the BMP a name is two UTF-16 units, as the files were hashed.
            const std::uint32_t v = code - 0x10000;
            // U+1F600 leaves v = 0xf600, which gives the units 0xd83d and 0xde00. Where wchar_t
            // has 16 bits, the string already holds these two units and each takes the other
            // branch, so the hash is the same.
            unit(0xd800 + (v >> 10));
            unit(0xdc00 + (v & 0x3ff));
        } else {
            unit(code);
        }
    }
    return static_cast<std::size_t>(hash);
}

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

std::int32_t SelectList::getFirstValue() const
{
    return names.empty() ? 0 : names.begin()->first;
}

std::wstring SelectList::getName(std::int32_t value) const
{
    const wchar_t* name = findName(value);
    const auto* translate = Singleton<Translate::TranslateService>::getInstance();
    // Without a service or an active language the untranslated name is returned; a value missing
    // from the list has already thrown in findName.
    if (translate == nullptr || !Translate::TranslateService::isActive()) {
        return name;
    }
    if (listName != nullptr) {
        return translate->translateEffect(name, listName);
    }
    return translate->lookup(Translate::TranslateService::Table::Effect, name);
}

void SelectList::insertValue(std::int32_t value, const wchar_t* name)
{
    names.emplace(value, name);
    rebuildIndex();
}

void SelectList::rebuildIndex()
{
    // Equal sizes mean that no value shares its name and the index is complete. With 1 and 2 both
    // named "A" the map has two entries and the index one, so the walk runs on every call; emplace
    // then leaves names already indexed as they are.
    if (values.size() == names.size()) {
        return;
    }
    // Walking in value order makes the smallest value of a repeated name win.
    for (const auto& [value, name] : names) {
        values.emplace(name, value);
    }
}

}  // namespace System

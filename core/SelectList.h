#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace System {

// Two-way table between option values and their names. The names are not
// owned: they are string literals, or copies kept by a derived list.
class SelectList {
public:
    using Pair = std::pair<std::int32_t, const wchar_t*>;

    // 64-bit FNV-1a over the name's UTF-16 code units as little-endian byte
    // pairs, so that the index hashes alike on every platform.
    struct NameHash {
        std::size_t operator()(const std::wstring& name) const;
    };

    SelectList() = default;
    // A value given twice keeps its first name; a name given to several
    // values maps back to the smallest of them.
    SelectList(std::initializer_list<Pair> pairs);
    virtual ~SelectList() = default;

    // Raise std::out_of_range when the entry is missing; callers report it as their own error.
    const wchar_t* findName(std::int32_t value) const;
    std::int32_t findValue(const std::wstring& name) const;
    bool containsValue(std::int32_t value) const;
    bool containsName(const std::wstring& name) const;

    // The entries in ascending value order.
    const std::map<std::int32_t, const wchar_t*>& getNames() const;
    // The smallest value; 0 for an empty list.
    std::int32_t getFirstValue() const;
    // The display text of a value: its name, translated in the section listName
    // (or the language's effect table) while a language is active.
    std::wstring getName(std::int32_t value) const;

    // Adds value → name unless the value is present, then brings the reverse index up to date.
    void insertValue(std::int32_t value, const wchar_t* name);
    // Enters every name not yet indexed, in value order.
    void rebuildIndex();

    // The section in which the names are translated; null for the static lists.
    const wchar_t* listName = nullptr;

protected:
    std::map<std::int32_t, const wchar_t*> names;
    std::unordered_map<std::wstring, std::int32_t, NameHash> values;
};

}  // namespace System

/*
 * Ties program variables to text entries of a settings store. Each parameter registers itself with
 * its section when constructed; the section walks that list to load, reset or save, and
 * SectionStorage starts the load when it is built and the save when it ends. All links are raw
 * pointers, so parameters, variables and store must outlive the SectionStorage, which is why an
 * owner declares it last.
 */
#include "core/Config.h"

#include <charconv>
#include <exception>

#include "core/IniFile.h"
#include "core/Text.h"

namespace System::Config {

Parameter::Parameter(Section& section, const char* key) : key(key)
{
    section.parameters.push_back(this);
}

Int::Int(Section& section, const char* key, std::int32_t& target, std::int32_t defaultValue)
    : Parameter(section, key), Value<std::int32_t>{&target, defaultValue}
{
}

void Int::load(const std::string& text)
{
    int value = 0;
    *target = IniFile::readInt(text, value) ? value : defaultValue;
}

void Int::save(std::string& text)
{
    text = std::to_string(*target);
}

void Int::reset()
{
    *target = defaultValue;
}

Float::Float(Section& section, const char* key, float& target, float defaultValue)
    : Parameter(section, key), Value<float>{&target, defaultValue}
{
}

void Float::load(const std::string& text)
{
    float value = 0.0f;
    *target = IniFile::readFloat(text, value) ? value : defaultValue;
}

void Float::save(std::string& text)
{
    // The same digits as "%f" under the "C" locale, whatever locale is active.
    char buffer[64];
    // The longest float takes 39 digits, a sign, a point and 6 decimals, 47 characters, so 64 are
    // enough. to_chars writes no terminator, hence the end pointer below.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(*target),
                                      std::chars_format::fixed, 6);
    text.assign(buffer, result.ptr);
}

void Float::reset()
{
    *target = defaultValue;
}

String::String(Section& section, const char* key, std::wstring& target, std::wstring defaultValue)
    : Parameter(section, key), Value<std::wstring>{&target, std::move(defaultValue)}
{
}

// Has no fallback of its own: if the conversion throws a standard exception, Section::load resets
// the variable.
void String::load(const std::string& text)
{
    *target = utf8ToWide(text);
}

void String::save(std::string& text)
{
    text = wideToUtf8(*target);
}

void String::reset()
{
    *target = defaultValue;
}

void Section::load(IniFile& store)
{
    // An inert section leaves its variables untouched; they do not even get their defaults.
    if (name == nullptr) {
        return;
    }
    const IniFile::SectionMap* map = store.findSectionMap(name);
    if (map == nullptr) {
        for (Parameter* parameter : parameters) {
            parameter->reset();
        }
        return;
    }
    for (Parameter* parameter : parameters) {
        // Caught per parameter, so one bad entry falls back to its default and the rest still
        // load.
        try {
            const auto it = map->find(parameter->key);
            if (it == map->end()) {
                parameter->reset();
            } else {
                parameter->load(it->second.text);
            }
        } catch (const std::exception&) {
            parameter->reset();
        }
    }
}

void Section::save(IniFile& store)
{
    if (name == nullptr) {
        return;
    }
    for (Parameter* parameter : parameters) {
        parameter->save(store.getValue(name, parameter->key).text);
    }
}

// A parameter registered after this point would miss the load yet still be saved.
SectionStorage::SectionStorage(Section& section, IniFile* store) : section(&section), store(store)
{
    if (store != nullptr) {
        section.load(*store);
    } else if (section.name != nullptr) {
        // No store (no settings service): every variable still gets its default.
        for (Parameter* parameter : section.parameters) {
            parameter->reset();
        }
    }
}

SectionStorage::~SectionStorage()
{
    if (store == nullptr) {
        return;
    }
    try {
        section->save(*store);
    } catch (...) {
        // A destructor lets nothing escape; the section keeps what the store had.
    }
}

}  // namespace System::Config

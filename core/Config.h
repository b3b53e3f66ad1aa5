#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace System {
class IniFile;
}

// Typed settings bound to keys of a named section of the user settings store.
// An owner declares a Section, then each variable followed by its parameter,
// then a SectionStorage, which loads the section at once and saves it when the
// owner ends.
namespace System::Config {

class Section;

class Parameter {
public:
    // Sets the bound variable from the stored text; the variable takes the default when it does not parse.
    virtual void load(const std::string& text) = 0;
    virtual void save(std::string& text) = 0;
    virtual void reset() = 0;

    const char* key;

protected:
    Parameter(Section& section, const char* key);
    // Parameters are members of their owner, never deleted through this base.
    ~Parameter() = default;
};

template <class T>
struct Value {
    T* target;
    T defaultValue;
};

class Int final : public Parameter, public Value<std::int32_t> {
public:
    Int(Section& section, const char* key, std::int32_t& target, std::int32_t defaultValue);
    void load(const std::string& text) override;
    void save(std::string& text) override;
    void reset() override;
};

class Float final : public Parameter, public Value<float> {
public:
    Float(Section& section, const char* key, float& target, float defaultValue);
    void load(const std::string& text) override;
    // "%f": six decimals.
    void save(std::string& text) override;
    void reset() override;
};

class String final : public Parameter, public Value<std::wstring> {
public:
    String(Section& section, const char* key, std::wstring& target, std::wstring defaultValue);
    void load(const std::string& text) override;
    void save(std::string& text) override;
    void reset() override;
};

class Section {
public:
    // A null name makes the section inert: it neither loads nor saves.
    explicit Section(const char* name = nullptr) : name(name) {}
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

    void load(IniFile& store);
    void save(IniFile& store);

    const char* name;
    std::vector<Parameter*> parameters;
};

class SectionStorage {
public:
    SectionStorage(Section& section, IniFile* store);
    // Saves the section; nothing escapes.
    ~SectionStorage();
    SectionStorage(const SectionStorage&) = delete;
    SectionStorage& operator=(const SectionStorage&) = delete;

    Section* section;
    IniFile* store;
};

}  // namespace System::Config

#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ColorF.h"

namespace System {

class File;

// The ini-style text of every settings, history, language and project file: a
// two-level table of sections and keys whose values stay UTF-8 text until a
// caller asks for a typed value. Not copyable: values point back at their file.
class IniFile {
public:
    struct VALUE;
    // Nodes come from the file's own pool: a large table is built and freed in
    // big blocks instead of one heap block per key.
    using SectionMap = std::pmr::unordered_map<std::string, VALUE>;
    using SectionTable = std::pmr::unordered_map<std::string, SectionMap>;

    struct VALUE {
        std::string text;
        const IniFile* owner = nullptr;
        // The value a split piece was cut from, so that its errors name the whole key.
        const VALUE* parent = nullptr;
        // The names this value is filed under in its table (nodes do not move),
        // so that an error names them without searching the file.
        const std::string* sectionName = nullptr;
        const std::string* keyName = nullptr;
        std::int32_t line = 0;

        int toInt() const;
        int toInt(int defaultValue) const;
        float toFloat() const;
        float toFloat(float defaultValue) const;
        double toDouble() const;
        double toDouble(double defaultValue) const;
        std::wstring toString() const;
        std::wstring toString(const std::wstring& defaultValue) const;
        bool toBool(bool defaultValue) const;
        Media::ColorF toRGBA() const;
        Media::ColorF toRGBA(const Media::ColorF& defaultValue) const;

        // n delimiters give n + 1 pieces, empty ones included.
        std::vector<VALUE> split(const char* delimiters) const;
        // "file=<path>(line <n>) section=<name> key=<key>", parts left out when unknown.
        std::wstring getDescription(int line = 0) const;
    };

    class SectionRef {
    public:
        SectionRef(const std::string* name, SectionMap* map) : name_(name), map_(map) {}
        const std::string& name() const { return *name_; }
        const SectionMap& map() const { return *map_; }
        // The value, or the shared empty value; creates nothing.
        const VALUE& findValue(const std::string& key) const;
        // Raises "ini file parameter undefined." when the key is missing.
        VALUE& getValue(const std::string& key) const;
        std::wstring getKeyDescription(const std::string& key) const;

    private:
        const std::string* name_;
        SectionMap* map_;
    };

    // How a loadFile call went; the settings service keeps a store it could not read.
    // TooLarge: the file or its section count passed the limits below; nothing was kept.
    enum class LoadResult { Read, Missing, Unreadable, TooLarge };

    // Bounds a reader of outside files sets before loadFile, so that a huge or
    // crafted file is refused before it costs its size in memory. 0: no bound.
    struct Limits {
        std::uintmax_t fileBytes = 0;
        std::size_t sections = 0;
    };
    Limits limits;

    IniFile();
    // Writes the table back when modified is set; a failure is logged, never raised.
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // The path may begin with a path variable. ansi: the file is CP932 text.
    LoadResult loadFile(const std::wstring& path, bool merge = false, bool ansi = false);
    // loadFile for readers that fail as a whole: a file not read raises under
    // `place` ("file too large." past the limits, else "failed to open file.").
    void loadFileOrRaise(const std::wstring& path, const char* place, bool ansi = false);
    void loadMemory(const std::string& text);
    // Replaces the file only once it is completely written; the path may begin with a path variable.
    void saveFile(const std::wstring& path) const;

    SectionRef getSection(const std::string& name);
    // The section "<name>.<number>".
    SectionRef getNumberedSection(const std::string& name, int number);
    bool hasSection(const std::string& name) const;
    // Creates the section and the key (empty text) when missing.
    VALUE& getValue(const std::string& section, const std::string& key);
    // The configuration layer's access: gets or creates the key map of a section.
    SectionMap& getSectionMap(const std::string& name);
    const SectionMap* findSectionMap(const std::string& name) const;

    const SectionTable& getSections() const { return sections; }
    const std::wstring& getFilePath() const { return filePath; }

    bool modified = false;

    // Decimal prefixes as the conversions read them, independent of the locale:
    // white space and a sign accepted, trailing text ignored, at least one digit,
    // in range. False leaves the result alone.
    static bool readInt(const std::string& text, int& result);
    static bool readFloat(const std::string& text, float& result);
    static bool readDouble(const std::string& text, double& result);

    // Writes sections and keys straight to a file in the caller's order. The file
    // replaces the old one only at finish(); a writer destroyed unfinished (an
    // error already on its way) removes its temporary file and leaves the old one.
    class Save {
    public:
        // The path is already expanded.
        explicit Save(const std::wstring& path);
        // Writes into the caller's text instead of a file: no file, so no name two
        // writers could share.
        explicit Save(std::string& target);
        ~Save();
        Save(const Save&) = delete;
        Save& operator=(const Save&) = delete;

        void writeSection(const std::string& name);
        void writeValue(const char* key, const std::wstring& value);
        // A text that is already UTF-8 (numbers formatted by the caller).
        void writeValue(const char* key, const std::string& text);
        // False for a value writeValue refuses, since it would not read back the same:
        // a line break, a zero byte or a trailing carriage return.
        static bool takesValue(const std::string& text);
        // False for a key writeValue refuses: a line break, a zero byte or "=".
        static bool takesKey(const std::string& key);
        // Raises when writing, flushing, closing or renaming fails.
        void finish();

    private:
        void append(const char* data, std::size_t size);
        void flush();
        void write(const char* data, std::size_t size);

        std::unique_ptr<File> file;
        std::string* memory = nullptr;
        std::string buffer;
        bool finished = false;
        bool failed = false;
    };

private:
    struct Parser;
    LoadResult tooLarge(const std::wstring& expanded, bool merge);

    // Declared before the table, so that it outlives it.
    std::pmr::unsynchronized_pool_resource pool;
    SectionTable sections;
    std::wstring filePath;
};

}  // namespace System

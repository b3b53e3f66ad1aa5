/*
 * Reads ini text into a table of sections and keys, hands out values that convert themselves on
 * request, and writes the table back. A file is read whole, the table is sized from a count of its
 * headers, and the parser then fills it line by line. Parsed values point back to their file and
 * to the section and key strings held in the table, so a failed conversion can say where the text
 * came from. Saving walks the same table through a buffered writer that refuses line breaks in
 * names and values. The destructor saves a table that is marked as modified and has a path.
 */
#include "core/IniFile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <locale.h>

#include "core/Exception.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/StartupTables.h"
#include "core/Text.h"
#include "platform/os/PosixFile.h"

namespace System {

namespace {

// Numbers are read the same whatever locale the toolkit has set.
locale_t cLocale()
{
    // Created on the first call and kept until the process ends; later calls share it.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Only decimal numbers count: strtod would also take hexadecimal, "inf" and "nan".
bool startsWithDecimal(const char* p)
{
    // strtod skips the same blanks, so the character tested below is the one the conversion starts
    // at.
    while (isSpace(*p)) {
        ++p;
    }
    if (*p == '+' || *p == '-') {
        ++p;
    }
    // One leading point may precede the digit: ".5" passes, while "." and "-.x" fail.
    if (*p == '.') {
        ++p;
    }
    return *p >= '0' && *p <= '9';
}

// Reading p[1] stays in bounds, because it is looked at only when p[0] is '0' and so not the
// terminator.
bool startsWithHexPrefix(const char* p)
{
    while (isSpace(*p)) {
        ++p;
    }
    if (*p == '+' || *p == '-') {
        ++p;
    }
    return p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
}

[[noreturn]] void raise(const char* place, const char* message, const IniFile::VALUE& value)
{
    const std::wstring description = value.getDescription();
    if (description.empty()) {
        throw makeException(place, message);
    }
    throw makeException(place, message, toNarrowAnsi(description));
}

constexpr std::size_t kWriteBufferSize = 1 << 20;

// Whether any byte of the word is zero, and whether any equals the byte b: eight bytes a
// step. Names and values are checked at every save, and a scan per forbidden byte cost more
// than the write of the whole file.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;

// Subtracting one from a zero byte sets its top bit, and ~word drops bytes whose top bit was set
// before. A borrow can also mark a 0x01 above a zero byte, but only when a zero byte exists, so
// the yes-or-no answer holds.
bool hasZeroByte(std::uint64_t word)
{
    return ((word - kOnes) & ~word & (kOnes << 7)) != 0;
}

// kOnes * b repeats b in all eight bytes, and the XOR turns exactly the bytes equal to b into
// zero.
bool hasByte(std::uint64_t word, unsigned char b)
{
    return hasZeroByte(word ^ (kOnes * b));
}

// True when text holds a zero byte or one of the given bytes.
template <unsigned char... Bytes>
bool holdsAny(const char* text, std::size_t size)
{
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        // memcpy reads a word at any alignment, and byte order is irrelevant because only the
        // presence of a byte is asked.
        std::memcpy(&word, text + i, 8);
        if (hasZeroByte(word) || (hasByte(word, Bytes) || ...)) {
            return true;
        }
    }
    // The rest is checked byte by byte: for a size of 19 the words cover 0 to 15 and this loop 16
    // to 18.
    for (; i < size; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0 || ((c == Bytes) || ...)) {
            return true;
        }
    }
    return false;
}

// A zero byte cuts a name short, and a line break would start a new line of the
// file: such a name could not be read back as it was written.
bool breaksLine(const char* text, std::size_t size)
{
    return holdsAny<'\n', '\r'>(text, size);
}

// The parser splits a line at its first '=', so a key "a=b" would come back as the key "a".
bool isKeyText(const char* key, std::size_t size)
{
    return !holdsAny<'\n', '\r', '='>(key, size);
}

// A carriage return in the middle of a value survives a round trip; one at the end would be
// stripped with the line ending.
bool isValueText(const char* text, std::size_t size)
{
    return !holdsAny<'\n'>(text, size) && (size == 0 || text[size - 1] != '\r');
}

[[noreturn]] void refuseName(const std::string& name)
{
    throw makeException("System::IniFile::Save", "ini file name invalid.", name);
}

}  // namespace

// Takes the leading integer and ignores what follows, so "12px" gives 12; on failure the result is
// left untouched.
bool IniFile::readInt(const std::string& text, int& result)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so an older ERANGE
    // would look like a failure here.
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    // Where long is wider than int, 3000000000 converts without ERANGE and only the int bounds
    // catch it. An unmoved end pointer means no digits were found.
    if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        return false;
    }
    result = static_cast<int>(value);
    return true;
}

bool IniFile::readFloat(const std::string& text, float& result)
{
    const char* begin = text.c_str();
    if (!startsWithDecimal(begin)) {
        return false;
    }
    // Must come before strtof_l, which would read "0x10" as 16.
    if (startsWithHexPrefix(begin)) {
        result = 0.0f;  // the decimal prefix is the "0" before the x
        return true;
    }
    char* end = nullptr;
    errno = 0;
    const float value = strtof_l(begin, &end, cLocale());
    // "1e50" is beyond the largest float and fails here, though readDouble accepts the same text.
    if (end == begin || errno == ERANGE) {
        return false;
    }
    result = value;
    return true;
}

bool IniFile::readDouble(const std::string& text, double& result)
{
    const char* begin = text.c_str();
    if (!startsWithDecimal(begin)) {
        return false;
    }
    if (startsWithHexPrefix(begin)) {
        result = 0.0;
        return true;
    }
    char* end = nullptr;
    errno = 0;
    const double value = strtod_l(begin, &end, cLocale());
    if (end == begin || errno == ERANGE) {
        return false;
    }
    result = value;
    return true;
}

// ---------------------------------------------------------------- VALUE

int IniFile::VALUE::toInt() const
{
    int result = 0;
    // An empty text holds no digits, so without a default it raises like any malformed one.
    if (!readInt(text, result)) {
        raise("System::IniFile::VALUE::toInt", "ini file parameter invalid format(int) or undefined.", *this);
    }
    return result;
}

// The default stands in for an empty text only; text that is present but not a number still raises
// instead of being silently replaced.
int IniFile::VALUE::toInt(int defaultValue) const
{
    if (text.empty()) {
        return defaultValue;
    }
    int result = 0;
    if (!readInt(text, result)) {
        raise("System::IniFile::VALUE::toInt", "ini file parameter invalid format(int).", *this);
    }
    return result;
}

float IniFile::VALUE::toFloat() const
{
    float result = 0.0f;
    if (!readFloat(text, result)) {
        raise("System::IniFile::VALUE::toFloat", "ini file parameter invalid format(float) or undefined.", *this);
    }
    return result;
}

float IniFile::VALUE::toFloat(float defaultValue) const
{
    if (text.empty()) {
        return defaultValue;
    }
    float result = 0.0f;
    if (!readFloat(text, result)) {
        raise("System::IniFile::VALUE::toFloat", "ini file parameter invalid format(float).", *this);
    }
    return result;
}

double IniFile::VALUE::toDouble() const
{
    double result = 0.0;
    if (!readDouble(text, result)) {
        raise("System::IniFile::VALUE::toDouble", "ini file parameter invalid format(double) or undefined.", *this);
    }
    return result;
}

double IniFile::VALUE::toDouble(double defaultValue) const
{
    if (text.empty()) {
        return defaultValue;
    }
    double result = 0.0;
    if (!readDouble(text, result)) {
        raise("System::IniFile::VALUE::toDouble", "ini file parameter invalid format(double).", *this);
    }
    return result;
}

std::wstring IniFile::VALUE::toString() const
{
    // A line such as "key=" stores an empty text, so it raises here as well.
    if (text.empty()) {
        raise("System::IniFile::VALUE::toString", "ini file parameter invalid format(UTF8) or undefined.", *this);
    }
    // Ill-formed bytes become U+FFFD; the conversion itself cannot fail.
    return utf8ToWide(text);
}

std::wstring IniFile::VALUE::toString(const std::wstring& defaultValue) const
{
    if (text.empty()) {
        return defaultValue;
    }
    return utf8ToWide(text);
}

// Any nonzero integer is true, "2" and "-1" included; the word "true" has no digits and raises.
bool IniFile::VALUE::toBool(bool defaultValue) const
{
    if (text.empty()) {
        return defaultValue;
    }
    int result = 0;
    if (!readInt(text, result)) {
        raise("System::IniFile::VALUE::toBool", "ini file parameter invalid format(int).", *this);
    }
    return result != 0;
}

Media::ColorF IniFile::VALUE::toRGBA() const
{
    // The colour parser knows nothing of the file, so its exception is replaced by one that names
    // the file, line and key.
    try {
        return Media::parseColor(text);
    } catch (const std::exception&) {
        raise("System::IniFile::VALUE::toRGBA", "ini file parameter invalid format(RGB) or undefined.", *this);
    }
}

Media::ColorF IniFile::VALUE::toRGBA(const Media::ColorF& defaultValue) const
{
    if (text.empty()) {
        return defaultValue;
    }
    try {
        return Media::parseColor(text);
    } catch (const std::exception&) {
        raise("System::IniFile::VALUE::toRGBA", "ini file parameter invalid format(RGB).", *this);
    }
}

std::vector<IniFile::VALUE> IniFile::VALUE::split(const char* delimiters) const
{
    // Pieces point at the value held in the table, so their errors name its key.
    const VALUE* whole = parent ? parent : this;
    std::vector<VALUE> pieces;
    for (std::string& part : splitAny(text, delimiters)) {
        VALUE piece;
        piece.text = std::move(part);
        piece.owner = owner;
        // Splitting a piece again still links to the top value. The pointer owns nothing, so that
        // value must stay in place while the pieces may be asked for a description.
        piece.parent = whole;
        piece.line = line;
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::wstring IniFile::VALUE::getDescription(int lineNumber) const
{
    if (owner == nullptr) {
        return {};
    }
    try {
        std::wstring description;
        if (!owner->filePath.empty()) {
            description = L"file=" + owner->filePath;
            // The duplicate-key warning passes the line of the repeat, while the value itself
            // holds the line of the first occurrence.
            const int shown = lineNumber != 0 ? lineNumber : line;
            if (shown != 0) {
                description += L"(line " + std::to_wstring(shown) + L")";
            }
        }
        const VALUE* target = this;
        while (target->parent != nullptr) {
            target = target->parent;
        }
        if (target->sectionName != nullptr && target->keyName != nullptr) {
            description += L" section=" + utf8ToWide(*target->sectionName) + L" key=" + utf8ToWide(*target->keyName);
        }
        return description;
    } catch (...) {
        // Descriptions are built while another error is being reported; a failure here must not
        // take that error's place.
        return {};
    }
}

// ---------------------------------------------------------------- SectionRef

const IniFile::VALUE& IniFile::SectionRef::findValue(const std::string& key) const
{
    // Looking up a missing key adds nothing to the section; the caller gets one shared value
    // instead.
    const auto it = map_->find(key);
    return it == map_->end() ? sharedEmptyValue() : it->second;
}

// Raises for a missing key, where findValue would not, since the caller may write through the
// returned reference.
IniFile::VALUE& IniFile::SectionRef::getValue(const std::string& key) const
{
    const auto it = map_->find(key);
    if (it == map_->end()) {
        throw makeException("System::IniFile::SectionRef::getValue", "ini file parameter undefined.",
                            toNarrowAnsi(getKeyDescription(key)));
    }
    return it->second;
}

std::wstring IniFile::SectionRef::getKeyDescription(const std::string& key) const
{
    return L" section=" + utf8ToWide(*name_) + L" key=" + utf8ToWide(key);
}

// ---------------------------------------------------------------- parsing

// The line rules shared by files and texts in memory.
struct IniFile::Parser {
    IniFile& file;
    // Affects only how problems are reported, not which lines are accepted.
    bool fromFile;
    bool merge;
    bool ansi;
    std::wstring shownPath;  // as the caller gave it
    // Null until the first valid header and after an illegal or empty one; key lines met meanwhile
    // are rejected.
    SectionMap* current = nullptr;
    // Points at the name stored in the table, and values keep this pointer, so table entries must
    // not move.
    const std::string* currentName = nullptr;

    // Thrown when the section budget runs out; loadFile drops what was read.
    struct TooManySections {};

    void parse(const char* data, std::size_t size)
    {
        std::int32_t lineNumber = 0;
        std::size_t pos = 0;
        while (pos < size) {
            const char* start = data + pos;
            const char* newline = static_cast<const char*>(std::memchr(start, '\n', size - pos));
            // A last line without a line feed runs to the end of the data; pos then becomes size +
            // 1, which still ends the loop.
            std::size_t length = newline ? static_cast<std::size_t>(newline - start) : size - pos;
            pos += length + 1;
            // Counted before blank lines and comments are skipped, so that reported numbers match
            // the file.
            ++lineNumber;
            while (length > 0 && (start[length - 1] == '\r' || start[length - 1] == '\n')) {
                --length;
            }
            if (length == 0 || start[0] == ';') {
                continue;
            }
            // In code page 932 the second byte of a character can equal '[' or ']', so the
            // conversion has to come before the line is examined. Splitting first is sound, as no
            // such byte is a line feed.
            if (ansi) {
                const std::string converted = wideToUtf8(cp932ToWide(std::string_view(start, length)));
                handleLine(converted.data(), converted.size(), lineNumber);
            } else {
                handleLine(start, length, lineNumber);
            }
        }
    }

    void handleLine(const char* line, std::size_t length, std::int32_t lineNumber)
    {
        // A line ends at a zero byte, as text read through C strings does; what is
        // read can then always be written back.
        if (const void* zero = std::memchr(line, '\0', length)) {
            length = static_cast<std::size_t>(static_cast<const char*>(zero) - line);
            // The cut can leave a carriage return at the new end, which parse() could not have
            // stripped.
            while (length > 0 && line[length - 1] == '\r') {
                --length;
            }
            if (length == 0) {
                return;
            }
        }
        // Section names and keys are only what the writer takes: a carriage return
        // inside one makes the line illegal, else a store could never be written again.
        const char* equal = static_cast<const char*>(std::memchr(line, '=', length));
        // The brackets must enclose the whole line: "[a=b]" is a section, but "[a]=1" is a key
        // line with the key "[a]".
        const bool header = length >= 2 && line[0] == '[' && line[length - 1] == ']';
        if (header && std::memchr(line, '\r', length) != nullptr) {
            current = nullptr;  // its key lines are not put into the section before it
            currentName = nullptr;
            // Without an '=' the line falls through to the illegal-format warning below.
            equal = nullptr;
        } else if (header) {
            if (length == 2) {
                current = nullptr;  // "[]": key lines after it are illegal
                currentName = nullptr;
                return;
            }
            // A header that occurs again reopens its section, so the key lines of both places end
            // up together.
            auto [entry, added] = file.sections.try_emplace(std::string(line + 1, length - 2));
            // Only a newly added section is checked, and a limit of 0 turns the check off; with a
            // limit of 100 the 101st section throws.
            if (added && file.limits.sections != 0 && file.sections.size() > file.limits.sections) {
                throw TooManySections{};
            }
            current = &entry->second;
            currentName = &entry->first;
            return;
        }
        if (equal == nullptr || current == nullptr
            || std::memchr(line, '\r', static_cast<std::size_t>(equal - line)) != nullptr) {
            if (fromFile) {
                Log::warnW("System::IniFile::loadFile", L"ini file line illegal format. file=%s(line %d)",
                           shownPath.c_str(), lineNumber);
            } else {
                Log::warn("System::IniFile::loadMemory", "illegal format. line=%d", lineNumber);
            }
            return;
        }
        // An existing entry is left alone, so the first line wins: "a=1" followed by "a=2" keeps
        // "1". In a merge, values already loaded therefore take precedence.
        auto [it, inserted] = current->try_emplace(std::string(line, static_cast<std::size_t>(equal - line)));
        if (inserted) {
            VALUE& value = it->second;
            // Everything after the first '=' is kept, blanks included: "a= b=c" has length 6 with
            // the '=' at 1, which leaves the four characters " b=c".
            value.text.assign(equal + 1, static_cast<std::size_t>(line + length - equal - 1));
            value.owner = &file;
            value.sectionName = currentName;
            value.keyName = &it->first;
            value.line = lineNumber;
            return;
        }
        if (!fromFile) {
            Log::warn("System::IniFile::loadMemory", "parameter duplicate key? line=%d", lineNumber);
        } else if (!merge) {
            Log::warnW("System::IniFile::loadFile", L"ini file parameter duplicate key? %s",
                       it->second.getDescription(lineNumber).c_str());
        }
    }
};

// ---------------------------------------------------------------- IniFile

IniFile::IniFile() : sections(&pool) {}

IniFile::~IniFile()
{
    if (!modified || filePath.empty()) {
        return;
    }
    try {
        // An exception that left a destructor would end the program, so a failed save is only
        // logged.
        saveFile(filePath);
    } catch (const std::exception&) {
        // The builder already logged why; name the file the settings were meant for.
        Log::errorW("System::IniFile::~IniFile", L"ini file not saved. file=%s", filePath.c_str());
    }
}

// Loads without merging, so the previous contents are gone even when this raises.
void IniFile::loadFileOrRaise(const std::wstring& path, const char* place, bool ansi)
{
    switch (loadFile(path, false, ansi)) {
    case LoadResult::Read:
        return;
    case LoadResult::TooLarge:
        throw makeFormattedException(place, "file too large.", L"%s", path.c_str());
    default:
        throw makeFormattedException(place, "failed to open file.", L"%s", path.c_str());
    }
}

IniFile::LoadResult IniFile::loadFile(const std::wstring& path, bool merge, bool ansi)
{
    const std::wstring expanded = FileName::expandedPath(path);
    // Done before the file is looked for: a missing file leaves an empty table that still knows
    // its path. A merge keeps the path of the earlier load.
    if (!merge) {
        filePath = expanded;
        sections.clear();
    }

    const std::filesystem::path fsPath = Platform::Os::toFileSystemPath(expanded);
    std::error_code ec;
    const auto status = std::filesystem::status(fsPath, ec);
    if (!std::filesystem::exists(status)) {
        return LoadResult::Missing;
    }
    // On Linux a directory may open as a stream and fail only at the first read, so it is turned
    // away beforehand.
    if (std::filesystem::is_directory(status)) {
        return LoadResult::Unreadable;
    }
    std::ifstream in(fsPath, std::ios::binary);
    if (!in.is_open()) {
        return LoadResult::Unreadable;
    }
    std::error_code sizeError;
    const std::uintmax_t expected = std::filesystem::file_size(fsPath, sizeError);
    if (limits.fileBytes != 0 && !sizeError && expected > limits.fileBytes) {
        return tooLarge(expanded, merge);
    }
    // One read for a file whose size is known (one byte more to meet its end);
    // the loop takes whatever else is there.
    std::string data;
    std::size_t want = sizeError ? kWriteBufferSize : static_cast<std::size_t>(expected) + 1;
    std::size_t used = 0;
    for (;;) {
        // A file that grows while it is read is held to the same bound.
        if (limits.fileBytes != 0 && used > limits.fileBytes) {
            return tooLarge(expanded, merge);
        }
        data.resize(used + want);
        in.read(data.data() + used, static_cast<std::streamsize>(want));
        used += static_cast<std::size_t>(in.gcount());
        // A short read at the end of the file also sets the fail state, so this is the normal way
        // out; bad() below tells a real read error from it.
        if (!in) {
            break;
        }
        want = kWriteBufferSize;
    }
    // Cuts off the part of the last resize that the read did not fill.
    data.resize(used);
    if (in.bad()) {
        return LoadResult::Unreadable;
    }

    // Sizing the table once spares large files (projects) the rehashing.
    const char* const end = data.data() + data.size();
    // The first line has no line feed before it and needs its own test: "[a]" and "[b]" on two
    // lines give 1 + 1. Repeated headers only make the estimate too high.
    std::size_t headers = !data.empty() && data[0] == '[' ? 1 : 0;
    for (const char* p = data.data(); p < end;) {
        const char* newline = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (newline == nullptr) {
            break;
        }
        p = newline + 1;
        if (p < end && *p == '[') {
            ++headers;
        }
    }
    sections.reserve(sections.size() + headers);

    Parser parser{*this, true, merge, ansi, path};
    try {
        parser.parse(data.data(), data.size());
    } catch (const Parser::TooManySections&) {
        return tooLarge(expanded, merge);
    }
    Log::verboseW("System::IniFile::loadFile", L"load ini file : %s (section=%d)", expanded.c_str(),
                  static_cast<int>(sections.size()));
    return LoadResult::Read;
}

IniFile::LoadResult IniFile::tooLarge(const std::wstring& expanded, bool merge)
{
    Log::warnW("System::IniFile::loadFile", L"ini file too large; not read. file=%s", expanded.c_str());
    // In a merge the table also holds sections from earlier loads, which clearing would lose.
    if (!merge) {
        sections.clear();
    }
    return LoadResult::TooLarge;
}

// Adds to the table without clearing it, so keys already present keep their values, and leaves
// filePath as it was.
void IniFile::loadMemory(const std::string& text)
{
    Parser parser{*this, false, false, false, std::wstring()};
    parser.parse(text.data(), text.size());
}

void IniFile::saveFile(const std::wstring& path) const
{
    // A path variable left in the path would become a folder of that name.
    Save writer(FileName::expandedPath(path));
    // Only the table is written, so comments and rejected lines of the loaded file do not
    // reappear.
    for (const auto& [name, map] : sections) {
        writer.writeSection(name);
        for (const auto& [key, value] : map) {
            // writeValue() measures the key as a C string and would see "ab" in "ab\0c"; the zero
            // byte can be found only here, where the full length is known.
            if (key.find('\0') != std::string::npos) {
                refuseName(key);
            }
            writer.writeValue(key.c_str(), value.text);
        }
    }
    // Called explicitly so that a failed write reaches the caller; the writer's destructor would
    // swallow the error.
    writer.finish();
}

// A missing section is not added to the table; the reference then stands for a shared empty
// section.
IniFile::SectionRef IniFile::getSection(const std::string& name)
{
    const auto it = sections.find(name);
    if (it == sections.end()) {
        return SectionRef(&sharedEmptySectionName(), &sharedEmptySection());
    }
    return SectionRef(&it->first, &it->second);
}

IniFile::SectionRef IniFile::getNumberedSection(const std::string& name, int number)
{
    char buffer[64];
    // "Item" and 3 give "Item.3". The buffer has room for 63 characters, so name, point and number
    // must fit in that.
    std::snprintf(buffer, sizeof(buffer), "%s.%d", name.c_str(), number);
    return getSection(buffer);
}

bool IniFile::hasSection(const std::string& name) const
{
    return sections.find(name) != sections.end();
}

// Creates the section and the key when missing, unlike getSection(). A new value gets the same
// back pointers the parser sets, so its errors can be described too.
IniFile::VALUE& IniFile::getValue(const std::string& section, const std::string& key)
{
    auto sectionEntry = sections.try_emplace(section).first;
    auto [it, inserted] = sectionEntry->second.try_emplace(key);
    if (inserted) {
        it->second.owner = this;
        it->second.sectionName = &sectionEntry->first;
        it->second.keyName = &it->first;
    }
    return it->second;
}

IniFile::SectionMap& IniFile::getSectionMap(const std::string& name)
{
    return sections[name];
}

// Adds nothing for a missing section and returns null, where getSectionMap() would create it.
const IniFile::SectionMap* IniFile::findSectionMap(const std::string& name) const
{
    const auto it = sections.find(name);
    return it == sections.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- Save

IniFile::Save::Save(const std::wstring& path) : file(std::make_unique<File>())
{
    Log::verboseW("System::IniFile::Save::Save", L"saveFile : %s", path.c_str());
    file->open(path, File::WRITE_ATOMIC);
    // Flushing empties the buffer between uses, so one reservation serves the whole save.
    buffer.reserve(kWriteBufferSize);
}

// Collects the output in the caller's string, which must outlive the writer; no File is created in
// this mode.
IniFile::Save::Save(std::string& target) : memory(&target) {}

IniFile::Save::~Save()
{
    // Memory mode has to leave here, since file is null and must not be touched below.
    if (finished || memory != nullptr) {
        return;
    }
    // Finishing after an error would replace the good file with half of the new one. The count
    // includes exceptions in flight before the writer was made, so code that runs during unwinding
    // must call finish() itself.
    if (failed || std::uncaught_exceptions() > 0) {
        file->close();  // removes the temporary file; the old file stays
        return;
    }
    try {
        finish();
    } catch (const std::exception&) {
        // Already logged by the error's builder; a destructor raises nothing.
    }
}

void IniFile::Save::writeSection(const std::string& name)
{
    // The parser takes "[]" as no section at all, so the keys below an empty name would be lost on
    // reading.
    if (name.empty() || breaksLine(name.data(), name.size())) {
        // Set before the throw, so the destructor discards the file even if the caller catches the
        // error.
        failed = true;
        refuseName(name);
    }
    append("[", 1);
    append(name.data(), name.size());
    append("]\r\n", 3);
}

void IniFile::Save::writeValue(const char* key, const std::wstring& value)
{
    writeValue(key, wideToUtf8(value));
}

void IniFile::Save::writeValue(const char* key, const std::string& text)
{
    const std::size_t keySize = std::strlen(key);
    if (!isKeyText(key, keySize)) {
        failed = true;
        refuseName(key);
    }
    // A line break inside a value, a trailing carriage return or a zero byte
    // would read back as another value: the save fails instead and keeps the old file.
    if (!isValueText(text.data(), text.size())) {
        failed = true;
        throw makeException("System::IniFile::Save", "ini file value invalid.", key);
    }
    // The three extra bytes are '=' and the line ending: "ab" with "xyz" takes 2 + 3 + 3 = 8.
    const std::size_t lineSize = keySize + text.size() + 3;
    if (memory == nullptr && buffer.size() + lineSize <= kWriteBufferSize) {
        // The whole line fits the buffer: one check instead of one per piece.
        buffer.append(key, keySize);
        buffer.push_back('=');
        buffer.append(text);
        buffer.append("\r\n", 2);
        return;
    }
    // Reached in memory mode or when the line does not fit the space left; append() handles both.
    append(key, keySize);
    append("=", 1);
    append(text.data(), text.size());
    append("\r\n", 2);
}

// Lets callers ask beforehand; as the full length is used, a zero byte inside the key is found
// too.
bool IniFile::Save::takesKey(const std::string& key)
{
    return isKeyText(key.data(), key.size());
}

bool IniFile::Save::takesValue(const std::string& text)
{
    return isValueText(text.data(), text.size());
}

void IniFile::Save::finish()
{
    // Set first, so that the destructor does not try again when the work below throws.
    finished = true;
    if (memory != nullptr) {
        return;
    }
    try {
        // Buffered bytes must reach the file before it is completed.
        flush();
        file->finish();
    } catch (...) {
        file->close();
        throw;
    }
}

void IniFile::Save::append(const char* data, std::size_t size)
{
    if (memory != nullptr) {
        memory->append(data, size);
        return;
    }
    // Earlier bytes go out first, so the order holds even when the new piece is larger than the
    // buffer and is written directly.
    if (buffer.size() + size > kWriteBufferSize) {
        flush();
    }
    if (size > kWriteBufferSize) {
        write(data, size);
        return;
    }
    buffer.append(data, size);
}

void IniFile::Save::flush()
{
    if (buffer.empty()) {
        return;
    }
    write(buffer.data(), buffer.size());
    buffer.clear();
}

void IniFile::Save::write(const char* data, std::size_t size)
{
    try {
        file->write(data, static_cast<std::uint32_t>(size));
    } catch (...) {
        // The destructor checks this flag and gives up the new file even when the caller swallows
        // the error.
        failed = true;
        throw;
    }
}

}  // namespace System

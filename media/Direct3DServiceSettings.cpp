/*
 * Looks up values in an INI style system configuration and converts them to numbers. systemValue
 * picks the text source through load, scans it line by line and returns the value along with a
 * description of where it stood. The converters put that description into the exceptions they
 * throw, so an error points to the exact line. Nothing is cached: each lookup loads the text
 * again.
 */
#include "media/Direct3DServiceSettings.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/Exception.h"
#include "core/Text.h"
#include "platform/os/Process.h"

namespace Media::Direct3DServiceSettings {

namespace {

// The keys this service needs, as the shipped system.conf has them; used only
// while no system.conf lies beside the program.
const char* kFallback = R"([Config]
PixelFormat=10
MaskFormat=65
ShadowBufferSize=1024
[YUV2RGB]
0=BT.601,0,1.000000,0.000000,1.402000,1.000000,-0.344136,-0.714136,1.000000,1.772000,0.000000
1=BT.709,720,1.000000,0.000000,1.574800,1.000000,-0.187324,-0.468124,1.000000,1.855600,0.000000
[RGB2YUV]
0=BT.601,0,0.299000,0.587000,0.114000,-0.168736,-0.331264,0.500000,0.500000,-0.418688,-0.081312
1=BT.709,720,0.212600,0.715200,0.072200,-0.114572,-0.385428,0.500000,0.500000,-0.454153,-0.045847
)";

struct Source {
    bool overridden = false;
    std::string text;
    std::string fileName;
};

// A local static is built on first use, so it is ready even for callers that run during static
// initialisation.
Source& source()
{
    static Source s;
    return s;
}

void load(std::string& text, std::string& fileName)
{
    // An override wins over the file beside the program, and the built-in text comes last.
    if (source().overridden) {
        text = source().text;
        fileName = source().fileName;
        return;
    }
    const auto path = Platform::Os::executablePath().parent_path() / "system.conf";
    // Binary mode may leave carriage returns at line ends, which trim removes.
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream data;
        data << in.rdbuf();
        text = data.str();
        fileName = path.string();
        return;
    }
    text = kFallback;
    fileName = "system.conf";
}

std::string trim(const std::string& s)
{
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) {
        return "";
    }
    // The search from the end cannot fail, as begin has already found a character to keep.
    return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

[[noreturn]] void raise(const char* place, const char* message, const std::wstring& description)
{
    throw System::makeException(place, message, System::wideToUtf8(description));
}

}  // namespace

std::optional<Value> systemValue(const std::string& section, const std::string& key)
{
    std::string text, fileName;
    load(text, fileName);
    std::istringstream lines(text);
    std::string line, current;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number matches the file. In the built-in text
        // PixelFormat is described as system.conf(2) section=Config key=PixelFormat.
        ++number;
        line = trim(line);
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);
            continue;
        }
        const auto eq = line.find('=');
        // Section and key must match exactly, including case, and the first match wins. Splitting
        // at the first equals sign lets a value contain more of them.
        if (current != section || eq == std::string::npos || trim(line.substr(0, eq)) != key) {
            continue;
        }
        Value v;
        v.text = trim(line.substr(eq + 1));
        v.description = System::utf8ToWide(fileName) + L"(" + std::to_wstring(number) + L") section="
                        + System::utf8ToWide(section) + L" key=" + System::utf8ToWide(key);
        return v;
    }
    return std::nullopt;
}

std::int32_t toInt(const std::optional<Value>& value, std::int32_t fallback)
{
    // A missing or empty value yields the fallback, whereas text that does not start with a number
    // throws.
    if (!value || value->text.empty()) {
        return fallback;
    }
    // strtol sets errno on overflow but never clears it, so an old error would look like a failure
    // here.
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(value->text.c_str(), &end, 10);
    if (end == value->text.c_str() || errno != 0) {
        raise("System::IniFile::VALUE::toInt", "ini file parameter invalid format(int).", value->description);
    }
    return static_cast<std::int32_t>(n);
}

std::int32_t toIntRequired(const std::optional<Value>& value)
{
    char* end = nullptr;
    // The comma expression runs strtol just to set end, which still equals the start when no
    // digits were found.
    if (!value || value->text.empty() || (std::strtol(value->text.c_str(), &end, 10), end == value->text.c_str())) {
        raise("System::IniFile::VALUE::toInt", "ini file parameter invalid format(int) or undefined.",
              value ? value->description : L"");
    }
    // The fallback of 0 is never used, since missing and empty values have thrown by now. toInt
    // adds the overflow check.
    return toInt(value, 0);
}

double toDouble(const Value& value)
{
    const std::string text = trim(value.text);
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str()) {
        raise("System::IniFile::VALUE::toDouble", "ini file parameter invalid format(double) or undefined.",
              value.description);
    }
    return d;
}

void setSystemTextForTest(const std::string& text, const std::string& fileName)
{
    // An empty file name switches the override off again, while empty text under a real name acts
    // as an empty configuration.
    source().overridden = !fileName.empty();
    source().text = text;
    source().fileName = fileName;
}

}  // namespace Media::Direct3DServiceSettings

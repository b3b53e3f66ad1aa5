// The ini reader from memory and from a file, with every typed conversion on
// every value. Properties: both readers build the same table; what was read can
// be written and reads back the same.

#include <cstdint>
#include <exception>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "core/IniFile.h"

namespace {

using Table = std::map<std::string, std::map<std::string, std::string>>;

Table tableOf(const System::IniFile& ini)
{
    Table table;
    for (const auto& [name, map] : ini.getSections()) {
        auto& section = table[name];
        for (const auto& [key, value] : map) {
            section[key] = value.text;
        }
    }
    return table;
}

std::string textOf(const Table& table)
{
    std::string text;
    for (const auto& [name, section] : table) {
        text += "[" + name + "]\n";
        for (const auto& [key, value] : section) {
            text += key + "=" + value + "\n";
        }
    }
    return text;
}

template <typename Call>
void tryConversion(Call call)
{
    try {
        call();
    } catch (const std::exception&) {
        // A value that does not convert raises; only a crash or a hang is a finding.
    }
}

void convert(const System::IniFile::VALUE& value, bool splitAgain)
{
    value.getDescription();
    value.getDescription(7);
    value.toString(L"default");
    // A default stands in for an empty value only; text that does not convert raises.
    tryConversion([&] { value.toInt(0); });
    tryConversion([&] { value.toFloat(0.5f); });
    tryConversion([&] { value.toDouble(0.5); });
    tryConversion([&] { value.toBool(false); });
    tryConversion([&] { value.toRGBA(Media::ColorF{}); });
    tryConversion([&] { value.toInt(); });
    tryConversion([&] { value.toFloat(); });
    tryConversion([&] { value.toDouble(); });
    tryConversion([&] { value.toString(); });
    tryConversion([&] { value.toRGBA(); });
    if (splitAgain) {
        for (const char* delimiters : {",", ",;: "}) {
            tryConversion([&] {
                for (const auto& piece : value.split(delimiters)) {
                    convert(piece, false);
                }
            });
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        Fuzz::listenToLog();
        return true;
    }();
    (void)ready;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    System::IniFile memory;
    memory.loadMemory(bytes);
    const auto path = Fuzz::workFolder() / "input.ini";
    Fuzz::writeFile(path, bytes);
    System::IniFile file;
    if (file.loadFile(path.wstring()) != System::IniFile::LoadResult::Read) {
        Fuzz::fail("the file reader reads what the memory reader reads");
    }
    Fuzz::expectSame("the file and memory readers build the same table", textOf(tableOf(memory)),
                     textOf(tableOf(file)));

    const auto saved = Fuzz::workFolder() / "saved.ini";
    try {
        file.saveFile(saved.wstring());
    } catch (const std::exception& e) {
        Fuzz::fail("what was read can be written", e.what());
    }
    System::IniFile back;
    back.loadFile(saved.wstring());
    Fuzz::expectSame("what was written reads back the same", textOf(tableOf(file)), textOf(tableOf(back)));

    for (const auto& [name, map] : file.getSections()) {
        for (const auto& [key, value] : map) {
            convert(value, true);
        }
    }
    return 0;
}

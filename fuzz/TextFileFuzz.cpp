// The text file reader (UTF-8 with or without a byte order mark, else CP932).
// Property: the text read, written back as UTF-8, reads as the same text.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/File.h"
#include "core/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        Fuzz::listenToLog();
        return true;
    }();
    (void)ready;
    const auto input = Fuzz::workFolder() / "input.txt";
    Fuzz::writeFile(input, data, size);
    std::wstring text;
    if (!System::File::readTextFile(System::utf8ToWide(input.string()), text)) {
        Fuzz::fail("a readable file reads");
    }
    if (text.find(L'\0') != std::wstring::npos) {
        Fuzz::fail("the text ends at the first zero byte", System::wideToUtf8(text));
    }
    const auto output = Fuzz::workFolder() / "again.txt";
    Fuzz::writeFile(output, System::wideToUtf8(text));
    std::wstring again;
    if (!System::File::readTextFile(System::utf8ToWide(output.string()), again)) {
        Fuzz::fail("a written file reads");
    }
    Fuzz::expectSame("text written as UTF-8 reads back the same", System::wideToUtf8(text), System::wideToUtf8(again));
    return 0;
}

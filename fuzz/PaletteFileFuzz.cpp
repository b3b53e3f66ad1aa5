// The palette file reader. Properties: a readable file gives 64 opaque colours,
// no name holding "=", "|", CR or LF; the colours written and read again are
// the same, and the written file is 64 CR LF lines.

#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/RGB8.h"
#include "core/Text.h"
#include "effect/PaletteDefine.h"

namespace {

// Gives one "colour|name" line per entry in palette order, so a swapped pair shows up as a
// difference. Colours are compared after conversion to RGB8, so float differences that vanish in
// that conversion do not count.
std::string describe(const Effect::Palette::Colors& colors)
{
    std::string text;
    for (const auto& entry : colors) {
        text += Media::convertColorToRGB8(entry.color).toString() + "|" + System::wideToUtf8(entry.name) + "\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The initialiser of a function-local static runs on the first input only, so the log listener
    // is set up once per process.
    static const bool ready = [] {
        Fuzz::listenToLog();
        return true;
    }();
    (void)ready;
    const auto input = Fuzz::workFolder() / "input.palette";
    Fuzz::writeFile(input, data, size);
    const auto colors = Effect::PaletteDefine::loadPaletteFile(System::utf8ToWide(input.string()));
    // No input counts as refused here: even empty or malformed bytes must give colours.
    if (!colors) {
        Fuzz::fail("a readable file gives colours");
    }
    for (const auto& entry : *colors) {
        if (entry.color.a != 1.0f) {
            Fuzz::fail("colours are opaque");
        }
        // Matches any one of the four characters. describe() itself separates with '|' and LF, so
        // its lines are unambiguous only for names that pass.
        if (entry.name.find_first_of(L"=|\r\n") != std::wstring::npos) {
            Fuzz::fail("a name holds no '=', '|', CR or LF", System::wideToUtf8(entry.name));
        }
    }
    const auto output = Fuzz::workFolder() / "again.palette";
    Effect::PaletteDefine::savePaletteFile(System::utf8ToWide(output.string()), *colors);
    const auto again = Effect::PaletteDefine::loadPaletteFile(System::utf8ToWide(output.string()));
    if (!again) {
        Fuzz::fail("a written file reads");
    }
    Fuzz::expectSame("colours written read back the same", describe(*colors), describe(*again));
    const std::string written = Effect::PaletteDefine::writePaletteText(*again);
    // Counts line ends, not lines: 64 lines without a final LF would give 63 and fail.
    if (std::count(written.begin(), written.end(), '\n') != 64 || written.find("\r\n") == std::string::npos) {
        Fuzz::fail("the file is 64 CR LF lines", written);
    }
    return 0;
}

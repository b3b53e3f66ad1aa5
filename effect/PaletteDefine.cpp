/*
 * Converts a palette's colours to and from lines of the form index=rrggbb|name, and reads or
 * writes that text as a file. Reading goes from bytes to lines to fields, and a line that fails a
 * test is dropped while the others still count. Writing puts out all entries in index order,
 * unnamed ones included. Full palette names are split into group and display name here as well.
 */
#include "effect/PaletteDefine.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

#include "core/File.h"
#include "core/Log.h"
#include "core/RGB8.h"
#include "core/StandardConversion.h"
#include "core/Text.h"
#include "effect/item/HexText.h"
#include "platform/os/PosixFile.h"

namespace Effect {

namespace {

// Six hexadecimal digits, spaces around them ignored.
std::optional<Media::ColorF> readColor(const std::string& field)
{
    const std::size_t first = field.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::nullopt;
    }
    // The field holds a non-space here, so the last position exists: " ff8000 " has first 1 and
    // last 6, which gives a length of 6.
    const std::string digits = field.substr(first, field.find_last_not_of(' ') - first + 1);
    if (digits.size() != 6) {
        return std::nullopt;
    }
    float channels[3];
    for (int i = 0; i < 3; ++i) {
        const int high = hexDigit(digits[std::size_t(i) * 2]);
        const int low = hexDigit(digits[std::size_t(i) * 2 + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // The digits "80" give 8 * 16 + 0 = 128, stored as about 0.502.
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return Media::ColorF{channels[0], channels[1], channels[2], 1.0f};
}

void readLine(Palette::Colors& colors, const std::string& line)
{
    if (line.empty() || line[0] == ';') {
        return;
    }
    const std::vector<std::string> fields = System::split(line, '=');
    // The format has no escapes: a second '=', even inside the name, makes a third field and drops
    // the line.
    if (fields.size() != 2) {
        return;
    }
    std::int32_t index = 0;
    try {
        index = System::stoi(fields[0]);
    } catch (const std::exception&) {
        return;
    }
    if (index < 0 || index >= static_cast<std::int32_t>(Palette::kColorCount)) {
        return;
    }
    const std::vector<std::string> parts = System::split(fields[1], '|');
    const std::optional<Media::ColorF> color = readColor(parts[0]);
    if (!color) {
        return;
    }
    std::wstring name = parts.size() > 1 ? System::utf8ToWide(parts[1]) : std::wstring();
    // A named colour becomes a section of the settings store, which cannot hold a CR in a
    // name: one such name would make the whole store fail to save.
    if (name.find(L'\r') != std::wstring::npos) {
        return;
    }
    // Written only after all tests have passed, so a rejected line leaves the entry as it was.
    // When an index is repeated, the last valid line wins.
    NamedColor& entry = colors[std::size_t(index)];
    entry.color = *color;
    entry.name = std::move(name);
}

// The whole file, or none when it cannot be opened or read; nothing is logged.
std::optional<std::string> readBytes(const std::wstring& path)
{
    Platform::Os::PosixFile file;
    if (!file.open(Platform::Os::toFileSystemPath(path), Platform::Os::PosixFile::Mode::Read)) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        std::size_t done = 0;
        if (!file.read(buffer, sizeof buffer, done)) {
            return std::nullopt;
        }
        bytes.append(buffer, done);
        // A short read marks the end. A file of exactly 4096 bytes takes a second read, which
        // yields zero bytes.
        if (done < sizeof buffer) {
            return bytes;
        }
    }
}

}  // namespace

PaletteDefine::PaletteDefine(std::shared_ptr<Palette> palette) : palette(std::move(palette)) {}

PaletteDefine::SplitName PaletteDefine::splitName(const Palette& palette)
{
    return splitName(palette.name);
}

PaletteDefine::SplitName PaletteDefine::splitName(const std::wstring& fullName)
{
    const std::size_t stop = fullName.find(L'.');
    // "a.b" gives b in group a, while ".b", "a." and "a.b.c" stay whole.
    if (stop == std::wstring::npos || stop == 0 || stop + 1 == fullName.size()
        || fullName.find(L'.', stop + 1) != std::wstring::npos) {
        return {fullName, std::wstring()};
    }
    return {fullName.substr(stop + 1), fullName.substr(0, stop)};
}

Palette::Colors PaletteDefine::readPaletteText(const std::string& bytes)
{
    Palette::Colors colors;
    std::size_t start = 0;
    // A text ending in a newline yields one last empty line, which readLine ignores; start then
    // passes the size and ends the loop.
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::string line = bytes.substr(start, end - start);
        // A CR left in place would count as a seventh digit of an unnamed colour, or end up in the
        // name, and the line would be dropped either way.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
            line.pop_back();
        }
        readLine(colors, line);
        start = end + 1;
    }
    return colors;
}

std::optional<Palette::Colors> PaletteDefine::loadPaletteFile(const std::wstring& path)
{
    const std::optional<std::string> bytes = readBytes(path);
    if (!bytes) {
        return std::nullopt;
    }
    return readPaletteText(*bytes);
}

std::string PaletteDefine::writePaletteText(const Palette::Colors& colors)
{
    std::string text;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const Media::RGB8 rgb = Media::convertColorToRGB8(colors[i].color);
        char head[32];
        std::snprintf(head, sizeof head, "%d=%02x%02x%02x", static_cast<int>(i), rgb.r, rgb.g, rgb.b);
        text += head;
        if (!colors[i].name.empty()) {
            text += "|" + System::wideToUtf8(colors[i].name);
        }
        text += "\r\n";
    }
    return text;
}

void PaletteDefine::savePaletteFile(const std::wstring& path, const Palette::Colors& colors)
{
    System::Log::infoW("Effect::PaletteDefine::savePaletteFile", L"save palette file : %s", path.c_str());
    // The text is complete before the file is opened, so a failure while building it leaves the
    // file alone.
    const std::string text = writePaletteText(colors);
    System::File file;
    file.open(path, System::File::WRITE_ATOMIC);
    file.write(text.data(), static_cast<std::uint32_t>(text.size()));
    file.finish();
}

}  // namespace Effect

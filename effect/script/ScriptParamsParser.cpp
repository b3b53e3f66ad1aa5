/*
 * Turns the "--" directive lines of a script into effect items or movement options.
 * forEachDirective cuts the text into lines, FieldReader cuts a line into fields, and the read
 * helpers convert them, raising FieldError on bad text. For effects, ScriptParamsParser claims a
 * key and label, makes the item and records it in the resource's templates, which later copies
 * clone. For movements, the values go straight into the object's own fields. In both cases the
 * first error ends the scan and is logged with its place, what was read before it stays, and an
 * engine is looked up afterwards if still needed.
 */
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/StandardConversion.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemCheckInteger.h"
#include "effect/item/EffectItemCheckSection.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemData.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemFolder.h"
#include "effect/item/EffectItemFontSelect.h"
#include "effect/item/EffectItemGroupLabel.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/item/EffectItemSeparator.h"
#include "effect/item/EffectItemString.h"
#include "effect/item/EffectItemText.h"
#include "effect/script/ScriptEffect.h"
#include "effect/script/ScriptFileParser.h"
#include "effect/script/ScriptMovement.h"

namespace Effect {

namespace {

// The host version a script may ask for with "--require".
constexpr std::int32_t hostVersion = 2001000;

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and count as
// control characters.
bool isControl(char c)
{
    return static_cast<unsigned char>(c) < 0x20;
}

// Fields of one copied directive line.
class FieldReader {
public:
    FieldReader(const std::string& line, std::size_t position) : line(line), position(position) {}

    // Blanks before it skipped, blanks after it dropped; it ends at the delimiter (consumed)
    // or at a control character, after which every later field is empty.
    std::string field(char delimiter)
    {
        if (stopped) {
            return {};
        }
        // With ',' the text " Size , 0" gives "Size" and leaves the position just after the comma,
        // so the next call gives "0".
        while (position < line.size() && line[position] == ' ') {
            ++position;
        }
        const std::size_t begin = position;
        while (position < line.size() && line[position] != delimiter && !isControl(line[position])) {
            ++position;
        }
        std::size_t end = position;
        if (position < line.size() && line[position] == delimiter) {
            ++position;
        } else {
            // Reached at the line's end or at a control character. A tab is one too, so it ends
            // the reading of the whole line and not just of this field.
            stopped = true;
        }
        while (end > begin && line[end - 1] == ' ') {
            --end;
        }
        return line.substr(begin, end - begin);
    }

    // Up to the delimiter as written, no blank handling.
    std::string raw(char delimiter)
    {
        if (stopped) {
            return {};
        }
        // Without the delimiter the rest of the line is returned and the reader stops.
        const std::size_t end = line.find(delimiter, position);
        std::string text = line.substr(position, end == std::string::npos ? std::string::npos : end - position);
        position = end == std::string::npos ? line.size() : end + 1;
        if (end == std::string::npos) {
            stopped = true;
        }
        return text;
    }

    // Also true right after a trailing delimiter: once "a;" has given "a", nothing is left, though
    // no read has stopped the reader yet. The loops over repeated pairs rely on this to end.
    bool atEnd() const { return stopped || position >= line.size(); }

private:
    // A reference, not a copy: the line must live as long as the reader is used. A reader made
    // from a temporary string would dangle.
    const std::string& line;
    std::size_t position;
    bool stopped = false;
};

// A field that is no number: the conversion's own text, and the field's name and text.
class FieldError : public std::runtime_error {
public:
    FieldError(const char* what, const char* name, std::string text)
        : std::runtime_error(what), name(name), text(std::move(text))
    {
    }
    // Only the pointer is kept, so the name must be a string literal or otherwise outlive the
    // exception.
    const char* name;
    std::string text;
};

// Conversion errors say nothing about which field was wrong, so they are raised again with the
// field's name and text, which stopPlace then adds to the log.
template <class Convert>
auto converted(const std::string& field, const char* name, Convert&& convert)
{
    try {
        return convert(field);
    } catch (const std::exception& e) {
        throw FieldError(e.what(), name, field);
    }
}

double readReal(const std::string& field, double empty, const char* name)
{
    // An empty or missing field is no error and takes the caller's default; only text that does
    // not convert raises.
    if (field.empty()) {
        return empty;
    }
    return converted(field, name, [](const std::string& text) { return System::stodDecimal(text); });
}

std::int32_t readInteger(const std::string& field, std::int32_t empty, const char* name)
{
    if (field.empty()) {
        return empty;
    }
    return converted(field, name, [](const std::string& text) { return System::stoi(text); });
}

// Reads a whole field as signed hexadecimal, with or without "0x": both "ff8000" and "0xff8000"
// give 16744448. An empty field gives 0, while a sign with no digits raises.
std::int32_t hexValue(const std::string& field)
{
    if (field.empty()) {
        return 0;
    }
    std::size_t i = 0;
    bool negative = false;
    if (field[i] == '+' || field[i] == '-') {
        negative = field[i] == '-';
        ++i;
    }
    // The prefix is skipped only when a digit follows it. For "0x" alone, the "0" is read as a
    // digit, the scan stops at "x" and the field is refused below.
    if (i + 1 < field.size() && field[i] == '0' && (field[i + 1] == 'x' || field[i + 1] == 'X') && i + 2 < field.size()
        && std::isxdigit(static_cast<unsigned char>(field[i + 2]))) {
        i += 2;
    }
    std::int64_t value = 0;
    std::size_t count = 0;
    for (; i < field.size() && std::isxdigit(static_cast<unsigned char>(field[i])); ++i, ++count) {
        const char c = field[i];
        // Setting bit 0x20 makes a letter lower case, so "F" and "f" both give 'f' - 'a' + 10 =
        // 15.
        value = value * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        // Stops long inputs before the 64-bit value can overflow. The limit is one above INT32_MAX
        // so that "-80000000" can still become INT32_MIN; "80000000" without the sign passes here
        // and is refused by the range check below.
        if (value > std::int64_t(INT32_MAX) + 1) {
            throw std::out_of_range("stoi argument out of range");
        }
    }
    // A colour is its digits alone: "Fill" is a label, not 0xF followed by text.
    if (count == 0 || i != field.size()) {
        throw std::invalid_argument("invalid stoi argument");
    }
    value = negative ? -value : value;
    if (value > INT32_MAX || value < INT32_MIN) {
        throw std::out_of_range("stoi argument out of range");
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t readHex(const std::string& field, const char* name)
{
    return converted(field, name, hexValue);
}

std::wstring wide(const std::string& text)
{
    return System::utf8ToWide(text);
}

bool startsWith(const std::string& text, std::size_t position, const char* word)
{
    // compare raises when the position lies beyond the end, so callers pass only a position inside
    // the text or just behind a word already matched.
    return text.compare(position, std::strlen(word), word) == 0;
}

// Calls lineFn with every "--" line of a header and its number from 1, lines ending at CR,
// LF or CRLF; a "--[[" line skips through the line holding "]]".
template <typename LineFn>
void forEachDirective(const std::string& text, LineFn&& lineFn)
{
    std::size_t position = 0;
    std::size_t number = 1;
    // Line ends from `counted` on are still to be counted.
    std::size_t counted = 0;
    // Counts on from where the last call stopped, so the positions asked for must not go
    // backwards. Line ends inside skipped blocks and script code are counted as well. In
    // "a\r\n--x", asked at 3, the CR is passed over because LF follows, the LF counts, and the
    // answer is 2.
    const auto numberAt = [&](std::size_t at) {
        for (; counted < at; ++counted) {
            const bool crBeforeLf = text[counted] == '\r' && counted + 1 < text.size() && text[counted + 1] == '\n';
            if (text[counted] == '\n' || (text[counted] == '\r' && !crBeforeLf)) {
                ++number;
            }
        }
        return number;
    };
    // Lines without "--" are passed over and do not end the scan, so a directive below script code
    // still counts. A NUL character does end it.
    while (position < text.size() && text[position] != '\0') {
        // The length 3 is needed: without it the string would end before its NUL, and a NUL inside
        // a line would not be found.
        std::size_t end = text.find_first_of(std::string("\r\n\0", 3), position);
        if (end == std::string::npos) {
            end = text.size();
        }
        // Must be tested before "--", which such a line also begins with. Without a closing "]]"
        // only this one line is skipped, and the lines after it are read as usual.
        if (startsWith(text, position, "--[[")) {
            const std::size_t close = text.find("]]", position);
            if (close != std::string::npos) {
                // Searching from the "]]" drops whatever follows it on its line.
                end = text.find_first_of(std::string("\r\n\0", 3), close);
                if (end == std::string::npos) {
                    end = text.size();
                }
            }
        } else if (startsWith(text, position, "--")) {
            lineFn(text.substr(position, end - position), numberAt(position));
        }
        position = end;
        if (position < text.size() && text[position] == '\r') {
            ++position;
            if (position < text.size() && text[position] == '\n') {
                ++position;
            }
        } else if (position < text.size() && text[position] == '\n') {
            ++position;
        }
    }
}

// What follows the reason of a stopped scan: where the line is, "[Blur.anm2]:3", and the
// field that is no number with its text.
std::wstring stopPlace(const std::wstring& path, const std::wstring& name, std::size_t line, const std::exception& e)
{
    std::wstring text = L"\n[" + ScriptFileParser::shownName(path, name) + L"]:" + std::to_wstring(line);
    // Works only if the exception is passed on by reference; a copy as std::exception would lose
    // the field. With a field the text goes on as [Blur.anm2]:3: field MIN "abc".
    if (const auto* field = dynamic_cast<const FieldError*>(&e)) {
        text += L": field " + System::utf8ToWide(field->name) + L" \"" + System::utf8ToWide(field->text) + L"\"";
    }
    return text;
}

}  // namespace

// Reads one script's header into the items of its prototype.
class ScriptParamsParser {
public:
    // Takes a reference to the effect's resource, so the effect must already have one, and both
    // must outlive the parser.
    ScriptParamsParser(ScriptEffect& effect, std::wstring* labelTarget)
        : effect(effect), resource(*effect.resource), labelTarget(labelTarget)
    {
    }

    // Handles one directive line; a line of no directive word is a comment.
    void line(const std::string& text);
    // The last "--require" wins. It is compared only after the scan, since the message also shows
    // the information text, which may stand on a later line.
    std::int32_t required = 0;
    // Set by a "--script" line even when the lookup gave no engine; makeScriptParams then does not
    // fall back to the file's own engine.
    bool engineSet = false;

private:
    // The name of the "@" form (local) or of the fixed form; fields then reads what follows ":".
    std::string name(const std::string& text, std::size_t wordLength, bool& local);
    void add(const std::string& key, std::unique_ptr<EffectItem> item);
    bool has(const std::string& key) const { return effect.scriptItems.count(key) != 0; }
    // Raises unless the key and the label may name one more item.
    void claim(const std::string& key, const std::wstring& label, bool saved = true) const;
    void addValueItem(const std::string& key, const std::wstring& label, const std::wstring& value);
    std::string restAfterColon(const std::string& text) const;

    ScriptEffect& effect;
    ScriptResource& resource;
    std::wstring* labelTarget;
    // Made anew for each directive that reads fields, since a reader holds a reference and cannot
    // be assigned. It refers to the line of the current call and must not be used after line()
    // returns.
    std::unique_ptr<FieldReader> fields;
};

// The fixed form takes its key from behind the "--": "--track0:Size" gives "track0". The "@" form
// starts after the "@": "--track@speed:Speed" has '@' at 7, reads from 8 and gives "speed" with
// local set.
std::string ScriptParamsParser::name(const std::string& text, std::size_t wordLength, bool& local)
{
    std::size_t start = 2;
    local = wordLength < text.size() && text[wordLength] == '@';
    if (local) {
        start = wordLength + 1;
    }
    fields = std::make_unique<FieldReader>(text, start);
    return fields->field(':');
}

void ScriptParamsParser::add(const std::string& key, std::unique_ptr<EffectItem> item)
{
    // emplace drops the new item when the key exists, which is why claim must come first. The
    // template list may keep the entry's address because a std::map never moves its nodes on later
    // inserts.
    const auto inserted = effect.scriptItems.emplace(key, std::move(item));
    resource.templates.push_back(&*inserted.first);
}

// A label is also the name an item's value is saved under in projects: one the
// writer refuses would make every project using the script unsaveable, and a
// second item under a key or a saved label would lose its value at the next load.
void ScriptParamsParser::claim(const std::string& key, const std::wstring& label, bool saved) const
{
    const std::string name = System::wideToUtf8(label);
    if (has(key)) {
        throw std::invalid_argument("duplicate script param key [" + key + "]");
    }
    if (!System::IniFile::Save::takesKey(name)) {
        throw std::invalid_argument("invalid script param label [" + name + "]");
    }
    // Items that hold no value are left out of the comparison, and so are empty labels, which may
    // repeat.
    if (saved && !label.empty()) {
        for (const EffectItem* item : effect.items) {
            if (!item->noValue && item->name == label) {
                throw std::invalid_argument("duplicate script param label [" + name + "]");
            }
        }
    }
}

std::string ScriptParamsParser::restAfterColon(const std::string& text) const
{
    const std::size_t colon = text.find(':');
    return colon == std::string::npos ? std::string() : text.substr(colon + 1);
}

void ScriptParamsParser::addValueItem(const std::string& key, const std::wstring& label, const std::wstring& value)
{
    // Claimed before the item is made, like in line(). The outer characters of the value then
    // choose the kind: "abc" in quotes becomes a String item holding abc, {1,2} a ScriptTable item
    // holding 1,2, and a bare 12 stays ScriptCode. The length check keeps a lone quote from
    // matching as both ends.
    claim(key, label);
    std::wstring inner = value;
    std::uint8_t code = EffectItemType::ScriptCode;
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"') {
        inner = value.substr(1, value.size() - 2);
        code = EffectItemType::String;
    } else if (value.size() >= 2 && value.front() == L'{' && value.back() == L'}') {
        inner = value.substr(1, value.size() - 2);
        code = EffectItemType::ScriptTable;
    }
    add(key, std::make_unique<EffectItemString>(effect.items, label, inner, code));
}

// Words are matched by their beginning in the order below, so any text may follow a word: a
// comment line "--tracking" is read as a track too. A new word that begins with an existing one
// must therefore be tested before it, as "--trackgroup@" is inside the track branch.
void ScriptParamsParser::line(const std::string& text)
{
    auto& items = effect.items;
    bool local = false;
    // Every item is made only after its key and label are claimed: its constructor
    // joins the item list, and one key has one owner.
    if (startsWith(text, 0, "--track")) {
        if (startsWith(text, 7, "group@")) {
            // 13 is the length of "--trackgroup@". The key carries no "@local " prefix, unlike
            // those of the tracks it groups.
            fields = std::make_unique<FieldReader>(text, 13);
            const std::string key = fields->field(':');
            const std::wstring label = wide(fields->field(','));
            claim(key, label);
            effect.createTrackGroupItem(key, label);
            // The item is looked up instead of added, because createTrackGroupItem stores it
            // itself and makes none when fewer than two of the tracks exist. The tracks must stand
            // on earlier lines.
            const auto found = effect.scriptItems.find(key);
            if (found != effect.scriptItems.end()) {
                resource.templates.push_back(&*found);
            }
            return;
        }
        const std::string written = name(text, 7, local);
        const std::string key = local ? "@local " + written : written;
        const std::wstring label = wide(fields->field(','));
        // "--track@speed:Speed,0,100,50,1" gives key "@local speed", range 0 to 100, default 50
        // and step 1. Left-out fields take their defaults, so a track with only a label has the
        // range 0 to 0.
        const double minimum = readReal(fields->field(','), 0.0, "MIN");
        const double maximum = readReal(fields->field(','), 0.0, "MAX");
        const double value = readReal(fields->field(','), 0.0, "DEFAULT");
        // The default is the float 0.1 widened to double, about 0.1000000015, and so not equal to
        // the double 0.1.
        const double step = readReal(fields->field(','), static_cast<double>(0.1f), "STEP");
        const std::wstring display = wide(fields->field(','));
        const double scale = readReal(fields->field(','), 1.0, "SCALE");
        claim(key, label);
        // A default outside the range would change at the first reload, which clamps
        // every value read; an inverted range keeps its minimum, as a loaded value does.
        const double clamped = std::max(std::min(value, maximum), minimum);
        // For a range of 0 to 100, a default of 150 becomes 100. For an inverted range of 10 to 5,
        // a default of 7 first becomes 5 and then 10, the minimum.
        auto item = std::make_unique<EffectItemNumber>(items, label, clamped, minimum, maximum, step);
        if (!display.empty()) {
            item->unitText = display;
        }
        item->sliderRate = scale;
        add(key, std::move(item));
    } else if (startsWith(text, 0, "--check")) {
        if (startsWith(text, 7, "section@")) {
            // 15 is the length of "--checksection@".
            fields = std::make_unique<FieldReader>(text, 15);
            const std::string key = "@local " + fields->field(':');
            const std::wstring label = wide(fields->field(','));
            const bool on = fields->field(',') == "true";
            claim(key, label);
            add(key, std::make_unique<EffectItemCheckSection>(items, label, on));
            return;
        }
        const std::string written = name(text, 7, local);
        const std::string key = local ? "@local " + written : written;
        const std::wstring label = wide(fields->field(','));
        const std::string value = fields->field(',');
        // The spelling of the default picks the item class of an "@" check: true or false makes an
        // EffectItemCheck, a number or nothing an EffectItemCheckInteger. The fixed form accepts
        // numbers only, so "true" there raises a field error.
        if (local && (value == "true" || value == "false")) {
            claim(key, label);
            add(key, std::make_unique<EffectItemCheck>(items, label, value == "true", true));
            return;
        }
        const bool on = readInteger(value, 0, "DEFAULT") != 0;
        claim(key, label);
        if (local) {
            add(key, std::make_unique<EffectItemCheckInteger>(items, label, on, true));
        } else {
            add(key, std::make_unique<EffectItemCheck>(items, label, on, true));
        }
    } else if (startsWith(text, 0, "--color")) {
        // Every colour gets the "@local " prefix, the fixed form too, so "--color:" has the key
        // "@local color". The file, folder, font, figure, value, text and select branches do the
        // same and ignore the local flag.
        const std::string key = "@local " + name(text, 7, local);
        const std::string first = fields->field(',');
        std::string value = fields->field(',');
        std::wstring label = wide(first);
        // A single field is the value, not the label: "--color:ffffff" gives white under the
        // default label. A lone label such as "Tint" is therefore read as a number and raises.
        if (value.empty()) {
            value = first;
            label = L"色";
        }
        // No value or "nil" makes an optional colour, which is a different item type from black.
        const bool unset = value.empty() || value == "nil";
        const auto v = unset ? 0u : static_cast<std::uint32_t>(readHex(value, "VALUE"));
        claim(key, label);
        if (unset) {
            add(key, std::make_unique<EffectItemColor>(items, label, 0, 0, 0, true, EffectItemType::ColorOptional));
        } else {
            // The value is split from the top byte down: 0xff8000 gives 255, 128 and 0. Bits above
            // the lower 24 are ignored.
            add(key, std::make_unique<EffectItemColor>(items, label, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff));
        }
    } else if (startsWith(text, 0, "--file")) {
        const std::string key = "@local " + name(text, 6, local);
        std::wstring label = wide(fields->field(','));
        if (label.empty()) {
            label = L"ファイル";
        }
        claim(key, label);
        // The filter is a list of NUL-ended strings, a shown name and then its pattern. The NUL
        // that the literal adds by itself closes the list.
        add(key, std::make_unique<EffectItemFile>(items, label, System::FileName::expandedPath(L""),
                                                  L"AllFile (*.*)\0*.*\0"));
    } else if (startsWith(text, 0, "--folder")) {
        const std::string key = "@local " + name(text, 8, local);
        const std::wstring label = wide(fields->field(','));
        claim(key, label);
        add(key, std::make_unique<EffectItemFolder>(items, label, L""));
    } else if (startsWith(text, 0, "--font")) {
        const std::string key = "@local " + name(text, 6, local);
        const std::wstring label = wide(fields->field(','));
        const std::wstring font = wide(fields->field(','));
        claim(key, label);
        add(key, std::make_unique<EffectItemFontSelect>(items, label, font.empty() ? nullptr : font.c_str()));
    } else if (startsWith(text, 0, "--figure")) {
        const std::string key = "@local " + name(text, 8, local);
        const std::wstring label = wide(fields->field(','));
        const std::wstring figure = wide(fields->field(','));
        claim(key, label);
        add(key, effect.makeFigureItem(label, figure));
    } else if (startsWith(text, 0, "--value")) {
        const std::string key = "@local " + name(text, 7, local);
        const std::wstring label = wide(fields->field(','));
        // The value runs to ';' and not ',', so a table such as {1,2,3} stays whole.
        addValueItem(key, label, wide(fields->field(';')));
    } else if (startsWith(text, 0, "--text") || startsWith(text, 0, "--string")) {
        const bool plain = startsWith(text, 0, "--text");
        // 6 and 8 are the lengths of "--text" and "--string"; name() looks for the '@' at exactly
        // that place.
        const std::string key = "@local " + name(text, plain ? 6 : 8, local);
        const std::wstring label = wide(fields->field(','));
        std::wstring value = wide(fields->field(';'));
        // Turns each written backslash and n into a real line feed, since a directive cannot span
        // lines. The search goes on one character later, behind the line feed just put in.
        for (std::size_t at = value.find(L"\\n"); at != std::wstring::npos; at = value.find(L"\\n", at + 1)) {
            value.replace(at, 2, L"\n");
        }
        claim(key, label);
        if (plain) {
            add(key, std::make_unique<EffectItemText>(items, label, value));
        } else {
            add(key, std::make_unique<EffectItemString>(items, label, value, EffectItemType::ScriptString));
        }
    } else if (startsWith(text, 0, "--select")) {
        const std::string key = "@local " + name(text, 8, local);
        const std::string head = fields->field(',');
        std::wstring label = wide(head);
        std::int32_t value = 0;
        const std::size_t equal = head.find('=');
        // Exactly one '=' splits the head: "Mode=2" gives the label "Mode" and the default 2. With
        // none or several, the whole head is the label and the default stays 0.
        if (equal != std::string::npos && head.find('=', equal + 1) == std::string::npos) {
            label = wide(head.substr(0, equal));
            value = readInteger(head.substr(equal + 1), 0, "DEFAULT");
        }
        auto list = EffectItemSelect::SharedList::create(effect.name);
        while (true) {
            const std::string entry = fields->field(',');
            const std::size_t at = entry.find('=');
            // The list ends at the first entry that is not a name, one '=' and a value; later
            // entries are not read. "A=" is accepted and has the value 0.
            if (entry.empty() || at == std::string::npos || entry.find('=', at + 1) != std::string::npos) {
                break;
            }
            list->addItem(readInteger(entry.substr(at + 1), 0, "VALUE"), wide(entry.substr(0, at)));
        }
        // A choice of nothing has no value a project could hold: every save of one would fail.
        if (list->getNames().empty()) {
            throw std::invalid_argument("script param select without entries [" + key + "]");
        }
        // A default that is no entry's value gives way to the first entry:
        // "--select@m:Mode=5,A=1,B=2" starts at 1.
        if (!list->containsValue(value)) {
            value = list->getFirstValue();
        }
        claim(key, label);
        add(key, std::make_unique<EffectItemSelect>(items, label, value, std::move(list)));
    } else if (startsWith(text, 0, "--dialog")) {
        // Without a colon the reader starts at the end of the line, so the loop does not run and
        // no item is made. The other branches that look for the colon themselves start the same
        // way.
        fields = std::make_unique<FieldReader>(text, text.find(':') == std::string::npos ? text.size()
                                                                                          : text.find(':') + 1);
        while (!fields->atEnd()) {
            std::string labelText = fields->field(',');
            if (labelText.empty()) {
                break;
            }
            // Read raw because field() would work too early on blanks: the prefix "local " has to
            // arrive with its blank to be cut off below. A pair without '=' takes the rest of the
            // line as its variable and gets an empty value.
            std::string variable = fields->raw('=');
            if (variable.empty()) {
                break;
            }
            if (variable.rfind("local ", 0) == 0) {
                variable.erase(0, 6);
            }
            std::string value = fields->field(';');
            // The last four characters of the label choose the item: "Glow/chk" gives a check
            // labelled "Glow". A label shorter than four has no suffix, which keeps the
            // subtraction from wrapping around.
            const std::string suffix = labelText.size() > 3 ? labelText.substr(labelText.size() - 4) : std::string();
            auto unquote = [](std::string& text) {
                if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
                    text = text.substr(1, text.size() - 2);
                }
            };
            // The check, colour and figure forms are stored under "@x", while a plain value below
            // goes under the bare "x". So a check and a plain value of the same variable do not
            // collide by key.
            const std::string key = "@" + variable;
            if (suffix == "/chk") {
                const bool on = readInteger(value, 0, "VALUE") != 0;
                labelText.resize(labelText.size() - 4);
                claim(key, wide(labelText));
                add(key, std::make_unique<EffectItemCheckInteger>(items, wide(labelText), on, true));
            } else if (suffix == "/col") {
                // Quotes must go first, as the hexadecimal reader refuses every character that is
                // not part of the number.
                unquote(value);
                const auto v = static_cast<std::uint32_t>(readHex(value, "VALUE"));
                labelText.resize(labelText.size() - 4);
                claim(key, wide(labelText));
                add(key, std::make_unique<EffectItemColor>(items, wide(labelText), (v >> 16) & 0xff, (v >> 8) & 0xff,
                                                           v & 0xff));
            } else if (suffix == "/fig") {
                unquote(value);
                labelText.resize(labelText.size() - 4);
                claim(key, wide(labelText));
                add(key, effect.makeFigureItem(wide(labelText), wide(value)));
            } else {
                addValueItem(variable, wide(labelText), wide(value));
            }
        }
    } else if (startsWith(text, 0, "--param")) {
        fields = std::make_unique<FieldReader>(text, text.find(':') == std::string::npos ? text.size()
                                                                                          : text.find(':') + 1);
        while (!fields->atEnd()) {
            // "--param:a=1;b={2,3}" makes two items, each using its variable name as key and
            // label. Here a "local " in front of the name stays part of both.
            const std::string variable = fields->raw('=');
            if (variable.empty()) {
                break;
            }
            addValueItem(variable, wide(variable), wide(fields->field(';')));
        }
    } else if (startsWith(text, 0, "--data")) {
        const std::string key = "data." + name(text, 6, local);
        const std::int32_t size = readInteger(fields->field(','), 0, "SIZE");
        // A missing, zero or negative size makes no item and raises nothing. Otherwise the key
        // serves as the label too, so "--data@buf:v,16" is saved as "data.buf".
        if (size > 0) {
            claim(key, wide(key));
            add(key, std::make_unique<EffectItemData>(items, wide(key), static_cast<std::size_t>(size), nullptr));
        }
    } else if (startsWith(text, 0, "--group")) {
        fields = std::make_unique<FieldReader>(text, text.find(':') == std::string::npos ? text.size()
                                                                                          : text.find(':') + 1);
        const std::string labelText = fields->field(',');
        const bool closed = fields->field(',') == "false";
        // Groups have no name a script could use, so the number of items so far tells equal labels
        // apart: with four items before it, "Color" gets "group.4Color". It needs no saved label,
        // hence the false passed to claim, which allows the label to repeat.
        const std::string key = "group." + std::to_string(resource.templates.size()) + labelText;
        claim(key, wide(labelText), false);
        auto item = std::make_unique<EffectItemGroupLabel>(items, wide(labelText));
        item->hidden = closed;
        add(key, std::move(item));
    } else if (startsWith(text, 0, "--filter")) {
        // On an effect of another kind the line is ignored.
        if (effect.kind == EffectKind::Filter) {
            effect.filterObject = true;
        }
    } else if (startsWith(text, 0, "--script")) {
        // Taken as written up to the line's end; a blank after the colon would become part of the
        // tag.
        const std::string tag = restAfterColon(text);
        const auto& find = effectHooks().findScriptEngine;
        if (find) {
            resource.engine = find(tag.c_str());
        }
        engineSet = true;
    } else if (startsWith(text, 0, "--separator")) {
        fields = std::make_unique<FieldReader>(text, text.find(':') == std::string::npos ? text.size()
                                                                                          : text.find(':') + 1);
        const std::string labelText = fields->field(',');
        // Keyed by the item count like the groups, so several separators may carry the same text
        // or none.
        const std::string key = "separator." + std::to_string(resource.templates.size()) + labelText;
        claim(key, wide(labelText), false);
        add(key, std::make_unique<EffectItemSeparator>(items, wide(labelText)));
    } else if (startsWith(text, 0, "--label")) {
        if (labelTarget != nullptr) {
            *labelTarget = wide(restAfterColon(text));
        }
    } else if (startsWith(text, 0, "--information")) {
        resource.information = wide(restAfterColon(text));
    } else if (startsWith(text, 0, "--require")) {
        FieldReader reader(text, text.find(':') == std::string::npos ? text.size() : text.find(':') + 1);
        required = readInteger(reader.field(','), 0, "VERSION");
    }
}

// Expects the resource's text to be set already. A line that raises ends the scan, so the items
// before it exist and those after it do not.
void ScriptEffect::makeScriptParams(std::wstring* labelTarget, const char* engineTag)
{
    ScriptParamsParser parser(*this, labelTarget);
    bool complete = true;
    std::size_t lineNumber = 0;
    try {
        forEachDirective(resource->text, [&](const std::string& line, std::size_t number) {
            // Kept outside the scan and set before the line is handled, so the catch below can
            // name the line that failed.
            lineNumber = number;
            parser.line(line);
        });
    } catch (const std::exception& e) {
        complete = false;
        const std::wstring reason =
            System::toWideAnsi(e.what()) + stopPlace(resource->path, resource->name, lineNumber, e);
        System::Log::warnW("Effect::ScriptEffect::makeScriptParams", L"script params load faild [%s]\n%s",
                           resource->name.c_str(), reason.c_str());
    }
    // Checked only after a full scan. "--require:2002000" is above 2001000 and brings up the
    // message, but the items stay and the engine is still looked up.
    if (complete && parser.required > hostVersion) {
        const std::wstring message =
            Translate::TranslateService::translateMessage(L"スクリプトはこの本体バージョンをサポートしていません");
        const std::wstring shown = System::formatString(L"%s\n\n[Script]\n%s\n%s", message.c_str(),
                                                        resource->name.c_str(), resource->information.c_str());
        if (const auto& show = effectHooks().showError) {
            show(shown);
        } else {
            System::Log::errorW("Dialog::showError", L"show error dialog.\n%s", shown.c_str());
        }
    }
    // Runs after a failed scan too, unless a "--script" line was reached before the failure.
    if (!parser.engineSet) {
        if (const auto& find = effectHooks().findScriptEngine) {
            resource->engine = find(engineTag);
        }
    }
}

}  // namespace Effect

namespace Effect {

// Works on the same directive lines as the effect version, but makes no items and so claims no
// keys. Its parameters are appended to the lists, so a second call on the same object would add
// them again.
void ScriptMovement::makeScriptParams(std::wstring* labelTarget, const char* engineTag)
{
    const auto afterColon = [](const std::string& line) {
        const std::size_t colon = line.find(':');
        // Without a colon this is the line's length, so every field reads as empty and takes its
        // default.
        return colon == std::string::npos ? line.size() : colon + 1;
    };
    const auto& find = effectHooks().findScriptEngine;
    std::size_t lineNumber = 0;
    try {
        forEachDirective(scriptText, [&](const std::string& line, std::size_t number) {
            lineNumber = number;
            FieldReader fields(line, afterColon(line));
            if (startsWith(line, 0, "--twopoint")) {
                wholeObjectOption = 2;
            } else if (startsWith(line, 0, "--speed")) {
                const std::string accelerate = fields.field(',');
                const std::string decelerate = fields.field(',');
                // Any value above 0 switches the option on: "--speed:1,0" sets only the
                // acceleration. Left-out and negative values switch it off.
                accelerateOption = readInteger(accelerate, 0, "ACCELERATE") > 0 ? 1 : 0;
                decelerateOption = readInteger(decelerate, 0, "DECELERATE") > 0 ? 1 : 0;
            } else if (startsWith(line, 0, "--param")) {
                const std::string first = fields.field(',');
                // What follows the first field decides its meaning: "--param:Power,2" is the name
                // "Power" with the value 2, while "--param:2" is an unnamed value. "--param:2,"
                // also counts as unnamed, since nothing is left after the comma.
                const bool named = !fields.atEnd();
                if (named) {
                    const std::string value = fields.field(',');
                    // Converted before either list grows, so a bad number cannot leave a name
                    // without its value. Unnamed parameters extend only defaultParams, so the two
                    // lists may differ in length.
                    const double number = readReal(value, 0.0, "VALUE");
                    paramNames.push_back(wide(first));
                    defaultParams.push_back(number);
                } else {
                    defaultParams.push_back(readReal(first, 0.0, "VALUE"));
                }
            } else if (startsWith(line, 0, "--timecontrol")) {
                usesTimeCurve = 1;
                anchorEditAnyFrame = 0;
            } else if (startsWith(line, 0, "--script")) {
                if (find) {
                    // A tag that gives no engine leaves this null, and the lookup after the scan
                    // then tries engineTag. An effect does not fall back in that case.
                    engine = find(line.substr(afterColon(line)).c_str());
                }
            } else if (startsWith(line, 0, "--label")) {
                if (labelTarget != nullptr) {
                    *labelTarget = wide(line.substr(afterColon(line)));
                }
            } else if (startsWith(line, 0, "--information")) {
                information = wide(line.substr(afterColon(line)));
            }
        });
    } catch (const std::exception& e) {
        const std::wstring reason = System::toWideAnsi(e.what()) + stopPlace(path, scriptName, lineNumber, e);
        System::Log::warnW("Effect::ScriptMovement::makeScriptParams", L"script params load faild [%s]\n%s",
                           scriptName.c_str(), reason.c_str());
    }
    // Also after a failed scan: a movement without an engine could never give a value.
    if (!engine && find) {
        // A lookup that raises is logged and leaves the engine null.
        try {
            engine = find(engineTag);
        } catch (const std::exception& e) {
            System::Log::warn("Effect::ScriptMovement::makeScriptParams", "%s", e.what());
        }
    }
}

}  // namespace Effect

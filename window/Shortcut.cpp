/*
 * Maps key presses to program commands and keeps the user's own key choices. A manager first reads
 * key names from the settings and saved codes from the shortcut file. Each later registration then
 * picks a code from the saved choice or the default, and writes the key's name into the menu item.
 * On a key press, the held modifiers and the key form one code, which is looked up among the
 * entries and run as a menu command or a callable. Saving writes the changed entries back and
 * refreshes the saved codes. The key name table is shared by the whole process, not held by a
 * manager.
 */
#include "window/Shortcut.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <string>

#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "platform/ui/EventTranslation.h"
#include "platform/ui/VirtualKey.h"
#include "project/undo/UndoService.h"
#include "window/MouseCursor.h"
#include "window/WindowHooks.h"
#include "window/WindowService.h"

namespace Window {

namespace {

// The low twelve bits of a code are the virtual key; the modifier flags lie above them.
constexpr std::int32_t kKeyMask = 0x0FFF;

// Names by virtual key code. Letters and digits use their character value, so L'5' gives 53 for
// the main row and 96 + 5 = 101 for the number pad.
std::unordered_map<std::int32_t, std::wstring> builtinKeyNames()
{
    std::unordered_map<std::int32_t, std::wstring> table;
    table.emplace(0, L"");
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        table.emplace(letter, std::wstring(1, letter));
    }
    for (wchar_t digit = L'0'; digit <= L'9'; ++digit) {
        table.emplace(digit, std::wstring(1, digit));
        table.emplace(96 + (digit - L'0'), std::wstring(1, digit) + L" (NumPad)");
    }
    const std::pair<std::int32_t, const wchar_t*> named[] = {
        {8, L"BackSpace"},    {9, L"Tab"},          {13, L"Enter"},        {32, L"Space"},
        {45, L"Insert"},      {46, L"Delete"},      {36, L"Home"},         {35, L"End"},
        {33, L"PageUp"},      {34, L"PageDown"},    {38, L"↑"},            {40, L"↓"},
        {37, L"←"},           {39, L"→"},           {111, L"/ (NumPad)"},  {106, L"* (NumPad)"},
        {109, L"- (NumPad)"}, {107, L"+ (NumPad)"}, {110, L". (NumPad)"},
    };
    for (const auto& [code, name] : named) {
        table.emplace(code, name);
    }
    // F1 to F12 are codes 112 to 123, so F5 is 111 + 5 = 116.
    for (int f = 1; f <= 12; ++f) {
        table.emplace(111 + f, L"F" + std::to_wstring(f));
    }
    return table;
}

// A whole decimal number, nothing else.
bool parseCode(const std::string& text, std::int32_t& code)
{
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, code);
    // Parsing stops at the first character that is no digit, so "12a" leaves rest short of end and
    // is refused; a number too large for 32 bits sets error.
    return error == std::errc() && rest == end && !text.empty();
}

// Text passes when converting it to wide characters and back gives the same bytes.
bool isValidUtf8(const std::string& text)
{
    return System::wideToUtf8(System::utf8ToWide(text)) == text;
}

}  // namespace

// Built on the first call. Callers get the table itself, so names written by loadKeyNames show up
// in every later getCodeName.
std::unordered_map<std::int32_t, std::wstring>& Shortcut::keyNameTable()
{
    static std::unordered_map<std::int32_t, std::wstring> table = builtinKeyNames();
    return table;
}

void Shortcut::resetKeyNameTable()
{
    keyNameTable() = builtinKeyNames();
}

// Modifiers are put in front in the fixed order Ctrl, Shift, Alt: kShortcutCtrl + 116 gives
// "Ctrl+F5". A key without a name gives an empty text, even when modifiers are set.
std::wstring Shortcut::getCodeName(std::int32_t code)
{
    if (code == 0) {
        return {};
    }
    const auto& table = keyNameTable();
    const auto found = table.find(code & kKeyMask);
    if (found == table.end()) {
        System::Log::warn("Window::Shortcut::getCodeName", "invalid shortcut key code. %08x",
                          static_cast<unsigned>(code));
        return {};
    }
    std::wstring text;
    if (code & kShortcutCtrl) {
        text += L"Ctrl+";
    }
    if (code & kShortcutShift) {
        text += L"Shift+";
    }
    if (code & kShortcutAlt) {
        text += L"Alt+";
    }
    return text + found->second;
}

void Shortcut::updateMenuItemText(const Platform::Ui::MenuHandle& menu, std::int32_t commandId,
                                  const std::wstring& keyText)
{
    std::wstring text = Platform::Ui::itemText(menu, commandId).value_or(std::wstring());
    // The key text follows a tab in the label. Cutting at the first tab lets repeated calls
    // replace the old key: "Save\tF5" becomes "Save\tF6", and an empty keyText leaves "Save".
    if (const auto tab = text.find(L'\t'); tab != std::wstring::npos) {
        text.erase(tab);
    }
    if (!keyText.empty()) {
        text += L'\t';
        text += keyText;
    }
    (void)Platform::Ui::setItemText(menu, commandId, text);
}

void Shortcut::discardCharMessages()
{
    Platform::Ui::discardCharMessages();
}

bool Shortcut::execute(int virtualKey)
{
    auto* table = System::Singleton<ShortcutManager>::getInstance();
    return table != nullptr && table->execute(virtualKey);
}

std::int32_t Shortcut::getDefaultCode(int virtualKey)
{
    auto* table = System::Singleton<ShortcutManager>::getInstance();
    return table != nullptr ? table->getDefaultCode(virtualKey) : 0;
}

// Both loads must come before the first registerShortcut, which reads the saved codes and the key
// names.
ShortcutManager::ShortcutManager()
{
    loadKeyNames();
    load();
}

void ShortcutManager::loadKeyNames()
{
    auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    if (settings == nullptr) {
        return;
    }
    const auto* section = settings->system.findSectionMap("KeyCode");
    if (section == nullptr) {
        return;
    }
    auto& table = Shortcut::keyNameTable();
    // Each pair is a decimal key code and its name. Pairs that don't parse are skipped, and the
    // others replace a built-in name or add a new one.
    for (const auto& [key, value] : *section) {
        std::int32_t code = 0;
        if (value.text.empty() || !parseCode(key, code) || !isValidUtf8(value.text)) {
            continue;
        }
        table[code & kKeyMask] = System::utf8ToWide(value.text);
    }
}

// Fills savedCodes without touching registered entries, so a reload affects later registrations
// alone.
void ShortcutManager::load()
{
    savedCodes.clear();
    System::IniFile file;
    // A missing or unreadable file gives no sections.
    (void)file.loadFile(filePath);
    try {
        for (int n = 0;; ++n) {
            const std::string name = "shortcut." + std::to_string(n);
            const auto* section = file.findSectionMap(name);
            // Sections count up from shortcut.0 and the first gap ends the list: with 0, 1 and 3
            // in the file, 3 is not read.
            if (section == nullptr || section->empty()) {
                break;
            }
            const auto ref = file.getSection(name);
            const std::wstring entryName = ref.getValue("name").toString();
            const std::int32_t code = ref.getValue("code").toInt();
            // When a name occurs twice, the first code stays.
            savedCodes.emplace(entryName, code);
        }
    } catch (const std::exception&) {
        // The pairs read before the fault stay; the rest keep their defaults.
    }
}

bool ShortcutManager::save()
{
    const std::wstring path = System::FileName::expandedPath(filePath);
    std::unordered_map<std::wstring, std::int32_t> written;
    try {
        System::IniFile::Save writer(path);
        int n = 0;
        for (const Shortcut& entry : entries) {
            // Entries at their default are left out, so they follow a later change of that
            // default. An entry whose code was cleared to 0 is written if its default is not 0.
            if (entry.code == entry.defaultCode) {
                continue;
            }
            writer.writeSection("shortcut." + std::to_string(n));
            writer.writeValue("name", entry.name);
            writer.writeValue("code", std::to_string(entry.code));
            written.emplace(entry.name, entry.code);
            // Counts written entries, not visited ones, which keeps the section numbers free of
            // the gaps that would stop load.
            ++n;
        }
        writer.finish();
    } catch (const std::exception& error) {
        System::Log::errorW("Window::ShortcutManager::save", L"keyboard file not saved. file=%s\n%s", path.c_str(),
                            System::toWideAnsi(error.what()).c_str());
        if (const auto& show = windowHooks().showError) {
            show(L"The keyboard shortcuts could not be saved; the previous file is kept.\n" + path + L"\n\n" +
                 System::toWideAnsi(error.what()));
        }
        return false;
    }
    // Reached after finish succeeded; a failed save leaves the saved codes as they were.
    savedCodes = std::move(written);
    return true;
}

// Keeps a nonzero code from being held by two entries. If A holds 116 and B has 116 saved, A drops
// to 0 and B gets it; if 116 is merely B's default, A keeps it and B starts at 0.
void ShortcutManager::registerShortcut(const std::wstring& name, std::int32_t defaultCode,
                                       std::function<void()> action, const Platform::Ui::MenuHandle& menu,
                                       std::int32_t commandId)
{
    std::int32_t code = 0;
    if (const auto saved = savedCodes.find(name); saved != savedCodes.end()) {
        code = saved->second;
        // The user's saved choice wins over an earlier default.
        if (Shortcut* holder = find(code)) {
            holder->code = 0;
        }
    } else {
        // First registered wins.
        code = find(defaultCode) == nullptr ? defaultCode : 0;
    }
    if (menu.isAlive()) {
        Shortcut::updateMenuItemText(menu, commandId, Shortcut::getCodeName(code));
    }
    entries.push_back(Shortcut{name, code, defaultCode, std::move(action), menu, commandId});
}

// The pointer leads into entries and is good until an entry is added or removed. Code 0 means no
// key and can be shared by several entries, so it finds nothing.
Shortcut* ShortcutManager::find(std::int32_t code)
{
    if (code == 0) {
        return nullptr;
    }
    const auto found =
        std::find_if(entries.begin(), entries.end(), [code](const Shortcut& entry) { return entry.code == code; });
    return found == entries.end() ? nullptr : &*found;
}

// Adds the flags of the modifiers down during the call: 17 is Ctrl, 16 is Shift, 18 is Alt.
std::int32_t ShortcutManager::heldCode(int virtualKey)
{
    std::int32_t code = virtualKey;
    if (Platform::Ui::isKeyDown(17)) {
        code += kShortcutCtrl;
    }
    if (Platform::Ui::isKeyDown(16)) {
        code += kShortcutShift;
    }
    if (Platform::Ui::isKeyDown(18)) {
        code += kShortcutAlt;
    }
    return code;
}

// Tries the exact code first, then the code without Ctrl and Shift: Ctrl+F5 runs F5's command when
// no entry has Ctrl+F5 itself. True means an entry was found and handed on, not that its command
// succeeded.
bool ShortcutManager::execute(int virtualKey)
{
    const std::int32_t code = heldCode(virtualKey);
    Shortcut* entry = find(code);
    if (entry == nullptr) {
        // The key alone, or with Alt only: Alt stays, so Alt+F5 never runs F5's command.
        const std::int32_t plain = code & 0x1FFF;
        if (plain == 0) {
            return false;
        }
        entry = find(plain);
        if (entry == nullptr) {
            return false;
        }
    }
    if (auto* cursor = System::Singleton<MouseCursor>::getInstance()) {
        if (WindowMouse* pressed = cursor->getPressed()) {
            if (pressed->dragging != 0) {
                // Cleared before the call, so the handler already sees the drag as over. The
                // cancel also comes before the undo check, so a group that the handler closes
                // doesn't block the command.
                pressed->dragging = 0;
                pressed->onCaptureCancel();
            }
            cursor->setCursor(CursorShape::Arrow);
            cursor->updateWindowCursor();
        }
    }
    // No command starts in the middle of an edit.
    if (auto* undo = System::Singleton<Undo::UndoService>::getInstance(); undo != nullptr && undo->isGroupOpen()) {
        return false;
    }
    // A menu command id takes precedence over the callable, which runs when the id is 0.
    if (entry->commandId != 0 || !entry->action) {
        if (auto* windows = System::Singleton<WindowService>::getInstance()) {
            (void)windows->runCommand(entry->commandId);
        }
        return true;
    }
    // The entry may go while its action runs.
    const std::function<void()> action = entry->action;
    runCommandShowingErrors(action);
    return true;
}

// Looks up the entry by its present code and returns its default: for a command moved from 116 to
// 117, pressing 117 gives 116. Unlike execute, it has no second try without Ctrl and Shift.
std::int32_t ShortcutManager::getDefaultCode(int virtualKey)
{
    const Shortcut* entry = find(heldCode(virtualKey));
    return entry != nullptr ? entry->defaultCode : 0;
}

// The remaining entries keep their order, but pointers from find are no longer valid. Saved codes
// stay, so a name registered again gets its saved key back.
void ShortcutManager::removeIf(const std::function<bool(const Shortcut&)>& predicate)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(), predicate), entries.end());
}

}  // namespace Window

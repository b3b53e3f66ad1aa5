#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/Menu.h"

namespace Window {

// Key codes: the virtual key in bits 0-11, Alt 0x1000, Shift 0x2000, Ctrl 0x4000; 0 no key.
inline constexpr std::int32_t kShortcutAlt = 0x1000;
inline constexpr std::int32_t kShortcutShift = 0x2000;
inline constexpr std::int32_t kShortcutCtrl = 0x4000;

// One command a key can start: a menu item of the bar, found by its command id.
class Shortcut {
public:
    std::wstring name;
    std::int32_t code = 0;
    std::int32_t defaultCode = 0;
    // Empty for every menu item.
    std::function<void()> action;
    Platform::Ui::MenuHandle menu;
    std::int32_t commandId = 0;

    // "Ctrl+", "Shift+", "Alt+" and the key's name; empty for 0 and for a key without a name.
    static std::wstring getCodeName(std::int32_t code);
    // Shows the key text after a tab in the item, or no key part when it is empty.
    static void updateMenuItemText(const Platform::Ui::MenuHandle& menu, std::int32_t commandId,
                                   const std::wstring& keyText);
    // A widget that used a key as a command keeps it from also typing a character.
    static void discardCharMessages();

    // The table of the running program; false and 0 while there is none.
    static bool execute(int virtualKey);
    static std::int32_t getDefaultCode(int virtualKey);

    // Virtual key (0-4095) to name: the built-in rows, then the "KeyCode" lines
    // of the system settings, read when the table is made.
    static std::unordered_map<std::int32_t, std::wstring>& keyNameTable();
    // Tests: back to the built-in rows.
    static void resetKeyNameTable();
};

// The table of shortcuts and the user's saved keys (keyboard.ini in the data folder).
class ShortcutManager {
public:
    ShortcutManager();
    ShortcutManager(const ShortcutManager&) = delete;
    ShortcutManager& operator=(const ShortcutManager&) = delete;

    // Reads the "KeyCode" lines into the key-name table; without system settings nothing.
    static void loadKeyNames();

    // A missing or faulty file keeps what was read before the fault.
    void load();
    // Writes the keys that differ from their defaults. The file is replaced only
    // once completely written; a failure keeps the old file and the saved keys,
    // is logged and shown. False on failure.
    bool save();

    void registerShortcut(const std::wstring& name, std::int32_t defaultCode, std::function<void()> action,
                          const Platform::Ui::MenuHandle& menu, std::int32_t commandId);
    // The first entry with that current code; null for 0 or none.
    Shortcut* find(std::int32_t code);
    // Runs the command bound to the key with the held modifiers; true when the key was used.
    bool execute(int virtualKey);
    std::int32_t getDefaultCode(int virtualKey);
    void removeIf(const std::function<bool(const Shortcut&)>& predicate);

    std::vector<Shortcut>& getEntries() { return entries; }
    const std::unordered_map<std::wstring, std::int32_t>& getSavedCodes() const { return savedCodes; }

    // May begin with a path variable.
    std::wstring filePath = L"%AppData%/keyboard.ini";

private:
    static std::int32_t heldCode(int virtualKey);

    std::vector<Shortcut> entries;
    std::unordered_map<std::wstring, std::int32_t> savedCodes;
};

}  // namespace Window

/*
 * Checks the shortcut table: which command a key runs, what the menu items show, how key codes are
 * named, and how the user's keys are read from and saved to an ini file. buildMenus registers a
 * fixed list of items with default codes, and buildWithFile loads a keyboard file before it does
 * so. runKey asks the table directly, while pressKey sends Qt events through the main window;
 * either way the commands that ran are collected in ran. The tests that use a file share one
 * folder and one file name.
 */
#include "window/Shortcut.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "MenuFixture.h"
#include "core/IniFile.h"
#include "core/Text.h"
#include "core/Singleton.h"
#include "project/undo/UndoService.h"
#include "window/WindowMenuManager.h"
#include "window/WindowMouse.h"

// After the program's headers: the toolkit defines words they use.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

namespace fs = std::filesystem;

// Binary, so the CRLF line ends are compared as they stand; a file that cannot be opened reads as
// empty.
std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before a test loads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

fs::path tempFolder()
{
    const char* root = std::getenv("QV_TEST_TMP");
    fs::path folder = fs::path(root != nullptr ? root : "/tmp") / "shortcuts";
    fs::create_directories(folder);
    return folder;
}

// The items of the four menus that matter for the key cases, in their order.
struct Registration {
    int top;
    const wchar_t* caption;
    // A virtual key in the low 12 bits, plus 4096 for Alt, 8192 for Shift and 16384 for Ctrl:
    // 16451 is 16384 + 67, Ctrl+C, and 24666 is 16384 + 8192 + 90, Ctrl+Shift+Z.
    std::int32_t code;
};
// The order decides who keeps a default that two items share: code 107 stays with the first of
// them, and the later one ends with 0.
const Registration kRegistrations[] = {
    {0, L"プロジェクトを保存", 16467},
    {1, L"次のフレームに移動", 39},
    {1, L"前のフレームに移動", 37},
    {1, L"オブジェクトをコピー", 16451},
    {1, L"メディアを拡大", 107},
    {1, L"次のシーンに進む(表示履歴)", 4286},
    {1, L"元に戻す", 16474},
    {1, L"やり直し", 24666},
    {1, L"キャッシュを破棄", 116},
    {1, L"アプリケーションを再起動", 20596},
    {2, L"ズームイン", 107},
    {2, L"ズームイン(レイヤー)", 222},
};

class ShortcutTest : public MenuFixture {
protected:
    // Builds the menus as start-up does; each item's command notes its caption.
    void buildMenus()
    {
        for (const Registration& r : kRegistrations) {
            // Keyed by caption, so captions must differ or one item would replace another.
            items[r.caption] = addItem(top(r.top), r.caption).registerShortcut(r.code);
        }
    }

    // Runs the key with the modifiers held, as the dispatcher would.
    std::wstring runKey(int virtualKey, bool ctrl, bool shift, bool alt, bool* used = nullptr)
    {
        ran.clear();
        // noteKeyModifiers takes Shift before Ctrl, unlike this method. The modifiers are released
        // right after the key so that they do not carry over to the next one.
        Platform::Ui::noteKeyModifiers(shift, ctrl, alt);
        const bool result = Window::Shortcut::execute(virtualKey);
        Platform::Ui::noteKeyModifiers(false, false, false);
        if (used != nullptr) {
            *used = result;
        }
        return ran.empty() ? L"" : ran.front();
    }

    // A key event on the main window, through the class procedure and the dispatcher.
    void pressKey(int qtKey, Qt::KeyboardModifiers modifiers)
    {
        ran.clear();
        QWidget* widget = windows().getMainWindow()->widget();
        QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers);
        QApplication::sendEvent(widget, &release);
    }

    std::wstring itemText(const wchar_t* caption)
    {
        const auto& item = items.at(caption);
        // An item without a text gives a question mark, which fails the comparison instead of
        // throwing.
        return Platform::Ui::itemText(item.menu, item.commandId).value_or(L"?");
    }

    std::int32_t codeOf(const std::wstring& name)
    {
        // Names are the menu and the caption joined by a colon. A result of -1 means no such
        // entry, as opposed to 0, an entry without a key.
        for (const auto& entry : shortcuts().getEntries()) {
            if (entry.name == name) {
                return entry.code;
            }
        }
        return -1;
    }

    // Loads a keyboard file of that text, then builds the menus.
    void buildWithFile(const std::string& text)
    {
        const fs::path path = tempFolder() / "keyboard.ini";
        writeBytes(path, text);
        shortcuts().filePath = path.wstring();
        // Loaded before the menus are built: an item takes its saved key as it registers, so the
        // table must know the saved keys by then.
        shortcuts().load();
        buildMenus();
    }

    std::map<std::wstring, Window::WindowMenu::Item> items;
};

TEST_F(ShortcutTest, KeysRunTheCommandsBoundToThemWithTheirFallbacks)
{
    buildMenus();
    struct Case {
        const char* name;
        int key;
        bool ctrl, shift, alt;
        const wchar_t* expected;  // null: the key is not used
    };
    // A combination that is not bound is tried again without Ctrl and Shift but keeps Alt:
    // Ctrl+Shift+← reaches ← and Ctrl+Alt+. reaches Alt+., while Alt+F5 does not become F5.
    const Case cases[] = {
        {"Ctrl+C", 'C', true, false, false, L"オブジェクトをコピー"},
        {"NumPad + goes to the first registered", 107, false, false, false, L"メディアを拡大"},
        {"Shift+→ falls back to →", 39, false, true, false, L"次のフレームに移動"},
        {"Ctrl+Shift+← falls back to ←", 37, true, true, false, L"前のフレームに移動"},
        {"Ctrl+Alt+F5", 116, true, false, true, L"アプリケーションを再起動"},
        {"Alt+F5 keeps Alt in the fallback", 116, false, false, true, nullptr},
        {"F5", 116, false, false, false, L"キャッシュを破棄"},
        {"Ctrl+Shift+Z is its own command", 'Z', true, true, false, L"やり直し"},
        {"Ctrl+Z", 'Z', true, false, false, L"元に戻す"},
        {"Alt+.", 190, false, false, true, L"次のシーンに進む(表示履歴)"},
        {"Ctrl+Alt+. falls back to Alt+.", 190, true, false, true, L"次のシーンに進む(表示履歴)"},
        {"unbound letter", 'Q', false, false, false, nullptr},
        {"unbound letter with Shift", 'Q', false, true, false, nullptr},
    };
    for (const Case& c : cases) {
        bool used = false;
        const std::wstring command = runKey(c.key, c.ctrl, c.shift, c.alt, &used);
        EXPECT_EQ(used, c.expected != nullptr) << c.name;
        EXPECT_EQ(command, c.expected != nullptr ? c.expected : L"") << c.name;
    }
    // Its default 107 was already taken, so it has no key and its text gets no tab and key name.
    EXPECT_EQ(codeOf(L"表示:ズームイン"), 0);
    EXPECT_EQ(itemText(L"ズームイン"), L"ズームイン");
    EXPECT_EQ(codeOf(L"表示:ズームイン(レイヤー)"), 222);
}

TEST_F(ShortcutTest, WithAnEmptyFileTheCopyItemShowsAndRunsCtrlC)
{
    buildWithFile("");
    EXPECT_EQ(itemText(L"オブジェクトをコピー"), L"オブジェクトをコピー\tCtrl+C");
    EXPECT_EQ(itemText(L"プロジェクトを保存"), L"プロジェクトを保存\tCtrl+S");
    // Keys go only through the table: the toolkit knows no shortcut on the item.
    EXPECT_FALSE(Platform::Ui::hasToolkitShortcut(items.at(L"オブジェクトをコピー").menu, 0));
    pressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ran, (std::vector<std::wstring>{L"オブジェクトをコピー"}));
    pressKey(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(ran, (std::vector<std::wstring>{L"メディアを拡大"}));
    pressKey(Qt::Key_F5, Qt::AltModifier);
    EXPECT_TRUE(ran.empty());
    pressKey(Qt::Key_F5, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(ran, (std::vector<std::wstring>{L"アプリケーションを再起動"}));
}

TEST_F(ShortcutTest, DefaultCodesFollowTheUsersKeysWithoutFallback)
{
    buildWithFile("[shortcut.0]\r\nname=編集:オブジェクトをコピー\r\ncode=16465\r\n");
    Platform::Ui::noteKeyModifiers(false, true, false);
    // Goes from the user's key back to the default: Ctrl+Q now belongs to the copy item, whose
    // default is Ctrl+C, 16451. Ctrl+C itself is no longer bound and gives 0.
    EXPECT_EQ(Window::Shortcut::getDefaultCode('Q'), 16451);
    EXPECT_EQ(Window::Shortcut::getDefaultCode('C'), 0);
    Platform::Ui::noteKeyModifiers(false, false, false);
    EXPECT_EQ(Window::Shortcut::getDefaultCode(107), 107);
    Platform::Ui::noteKeyModifiers(false, true, false);
    // A key run with Ctrl may fall back to the plain one; here the exact combination counts, so
    // Ctrl+→ gives 0.
    EXPECT_EQ(Window::Shortcut::getDefaultCode(39), 0);
    Platform::Ui::noteKeyModifiers(false, false, false);
}

TEST_F(ShortcutTest, KeyNamesComeFromTheTableAndTheKeyCodeLines)
{
    // The table as it is before start-up reads the system settings.
    Window::Shortcut::resetKeyNameTable();
    struct Case {
        std::int32_t code;
        const wchar_t* expected;
    };
    const Case builtIn[] = {
        {0, L""},           {16451, L"Ctrl+C"},         {24659, L"Ctrl+Shift+S"}, {20596, L"Ctrl+Alt+F5"},
        {107, L"+ (NumPad)"}, {96, L"0 (NumPad)"},      {38, L"↑"},              {8238, L"Shift+Delete"},
        {4286, L""},        {123, L"F12"},              {0x4000 | 255, L""},
    };
    for (const Case& c : builtIn) {
        EXPECT_EQ(Window::Shortcut::getCodeName(c.code), c.expected) << c.code;
    }
    // 4286 is hex 10be and 0x4000 | 255 is 40ff: a key without a name gives an empty text and one
    // warning that shows the whole code.
    EXPECT_EQ(countLog(System::Log::WARN, "invalid shortcut key code. 000010be"), 1);
    EXPECT_EQ(countLog(System::Log::WARN, "invalid shortcut key code. 000040ff"), 1);

    // The shipped system settings name the punctuation keys.
    Window::ShortcutManager::loadKeyNames();
    EXPECT_EQ(Window::Shortcut::getCodeName(4286), L"Alt+.");
    EXPECT_EQ(Window::Shortcut::getCodeName(16606), L"Ctrl+^");

    // Lines that are no key and name are skipped; codes are cut to 12 bits.
    auto& section = System::Singleton<Setting::SettingService>::getInstance()->system.getSectionMap("KeyCode");
    // 4287 is 4096 + 191, so cut to 12 bits it names key 191. The others are left out: x1 and "12
    // " are not plain numbers, 220 has an empty name, and the bytes for 186 are not valid UTF-8.
    const std::map<std::string, std::string> lines = {
        {"x1", "bad key"}, {"220", ""}, {"186", "\xff\xfe"}, {"4287", "ドット"}, {"12 ", "space after"},
    };
    for (const auto& [key, value] : lines) {
        section[key].text = value;
    }
    Window::ShortcutManager::loadKeyNames();
    EXPECT_EQ(Window::Shortcut::getCodeName(191), L"ドット");
    // Skipped lines do not erase anything, so 220 and 186 keep the names they had.
    EXPECT_EQ(Window::Shortcut::getCodeName(220), L"\\");
    EXPECT_EQ(Window::Shortcut::getCodeName(186), L":");
    EXPECT_EQ(Window::Shortcut::getCodeName(12), L"");
}

TEST_F(ShortcutTest, SavedKeysAreReadAsFarAsTheFileIsWhole)
{
    struct Case {
        const char* name;
        std::string file;
        std::map<std::wstring, std::int32_t> codes;  // by entry name
        std::map<const wchar_t*, std::wstring> texts;
    };
    // Ctrl+Q on the copy item: where a case expects 16465, the reading got at least as far as this
    // section.
    const std::string copyQ = "[shortcut.0]\r\nname=編集:オブジェクトをコピー\r\ncode=16465\r\n";
    // Sections are read from 0 upwards until one is missing or incomplete: with 0, 1 and 3 in the
    // file, 3 is not reached and its item keeps the default 24666.
    const Case cases[] = {
        {"missing file", "", {{L"編集:オブジェクトをコピー", 16451}}, {}},
        {"code 0 removes the default key",
         "[shortcut.0]\r\nname=編集:オブジェクトをコピー\r\ncode=0\r\n",
         {{L"編集:オブジェクトをコピー", 0}},
         {{L"オブジェクトをコピー", L"オブジェクトをコピー"}}},
        {"a gap ends the list",
         copyQ + "[shortcut.1]\r\nname=編集:元に戻す\r\ncode=90\r\n[shortcut.3]\r\nname=編集:やり直し\r\ncode=89\r\n",
         {{L"編集:オブジェクトをコピー", 16465}, {L"編集:元に戻す", 90}, {L"編集:やり直し", 24666}},
         {}},
        {"first of two sections with a name wins",
         copyQ + "[shortcut.1]\r\nname=編集:オブジェクトをコピー\r\ncode=16470\r\n",
         {{L"編集:オブジェクトをコピー", 16465}},
         {}},
        {"a missing code ends the reading",
         copyQ + "[shortcut.1]\r\nname=編集:元に戻す\r\n[shortcut.2]\r\nname=編集:やり直し\r\ncode=89\r\n",
         {{L"編集:オブジェクトをコピー", 16465}, {L"編集:元に戻す", 16474}, {L"編集:やり直し", 24666}},
         {}},
        {"a code that is no number ends the reading",
         "[shortcut.0]\r\nname=編集:元に戻す\r\ncode=Ctrl+Z\r\n" + copyQ,
         {{L"編集:オブジェクトをコピー", 16451}, {L"編集:元に戻す", 16474}},
         {}},
        {"an empty first section reads nothing",
         "[shortcut.0]\r\n[shortcut.1]\r\nname=編集:オブジェクトをコピー\r\ncode=16465\r\n",
         {{L"編集:オブジェクトをコピー", 16451}},
         {}},
        {"a saved key taken from an earlier default",
         "[shortcut.0]\r\nname=編集:キャッシュを破棄\r\ncode=16467\r\n",
         {{L"ファイル:プロジェクトを保存", 0}, {L"編集:キャッシュを破棄", 16467}},
         // The loser keeps its key text until the next rebuild.
         {{L"プロジェクトを保存", L"プロジェクトを保存\tCtrl+S"}, {L"キャッシュを破棄", L"キャッシュを破棄\tCtrl+S"}}},
        {"a saved key that a later default wants",
         "[shortcut.0]\r\nname=ファイル:プロジェクトを保存\r\ncode=116\r\n",
         {{L"ファイル:プロジェクトを保存", 116}, {L"編集:キャッシュを破棄", 0}},
         {{L"キャッシュを破棄", L"キャッシュを破棄"}}},
    };
    for (const Case& c : cases) {
        // The old menus and the items that refer to them go first, because buildWithFile registers
        // everything anew.
        windows().resetMenus();
        items.clear();
        buildWithFile(c.file);
        // A saved key beats a default whichever item registers first: Ctrl+S saved for the cache
        // item is taken from the save item, and F5 saved for the save item is refused to the cache
        // item.
        for (const auto& [name, code] : c.codes) {
            EXPECT_EQ(codeOf(name), code) << c.name << ": " << System::wideToUtf8(name);
        }
        for (const auto& [caption, text] : c.texts) {
            EXPECT_EQ(itemText(caption), text) << c.name;
        }
    }
}

TEST_F(ShortcutTest, SavingWritesOnlyChangedKeysInOrderAndSurvivesARun)
{
    const fs::path path = tempFolder() / "keyboard.ini";
    buildWithFile("");
    // Taken by reference, so the edits change the table that save() writes.
    for (auto& entry : shortcuts().getEntries()) {
        if (entry.name == L"編集:オブジェクトをコピー") {
            entry.code = 16465;
        } else if (entry.name == L"編集:キャッシュを破棄") {
            entry.code = 0;
        }
    }
    // Only entries whose code differs from the default are written, numbered from 0 without a gap,
    // since a gap would end the next reading.
    ASSERT_TRUE(shortcuts().save());
    // The zoom item lost its default key to an earlier item: its code differs from its default too.
    const std::string expected =
        "[shortcut.0]\r\nname=編集:オブジェクトをコピー\r\ncode=16465\r\n"
        "[shortcut.1]\r\nname=編集:キャッシュを破棄\r\ncode=0\r\n"
        "[shortcut.2]\r\nname=表示:ズームイン\r\ncode=0\r\n";
    EXPECT_EQ(readBytes(path), expected);
    EXPECT_EQ(shortcuts().getSavedCodes().size(), 3u);
    // Kept one folder up, because the failed-save test expects keyboard.ini to be alone in the
    // shortcuts folder.
    const fs::path dump = path.parent_path().parent_path() / "keyboard.json";
    writeBytes(dump, "[[\"shortcut.0\",[[\"name\",\"編集:オブジェクトをコピー\"],[\"code\",\"16465\"]]],"
                     "[\"shortcut.1\",[[\"name\",\"編集:キャッシュを破棄\"],[\"code\",\"0\"]]],"
                     "[\"shortcut.2\",[[\"name\",\"表示:ズームイン\"],[\"code\",\"0\"]]]]");
    // A reader outside the program gets the file and the expected sections in order, and must exit
    // with 0. QV_SOURCE_DIR has to be set, as its value goes straight into a string.
    const std::string check = "/usr/bin/python3 " + std::string(std::getenv("QV_SOURCE_DIR")) + "/tests/tools/ini_check.py '" +
                              path.string() + "' '" + dump.string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);

    // The next run's table reads the keys back.
    windows().resetMenus();
    items.clear();
    shortcuts().load();
    buildMenus();
    EXPECT_EQ(codeOf(L"編集:オブジェクトをコピー"), 16465);
    EXPECT_EQ(codeOf(L"編集:キャッシュを破棄"), 0);
    EXPECT_EQ(itemText(L"オブジェクトをコピー"), L"オブジェクトをコピー\tCtrl+Q");

    // Every default restored: an empty file.
    for (auto& entry : shortcuts().getEntries()) {
        // Once each code equals its default there is nothing to write, not even for the zoom item,
        // which gets back the 107 it had lost.
        entry.code = entry.defaultCode;
    }
    ASSERT_TRUE(shortcuts().save());
    EXPECT_EQ(readBytes(path), "");
    EXPECT_TRUE(shortcuts().getSavedCodes().empty());
}

TEST_F(ShortcutTest, AFailedSaveKeepsTheOldFileAndTheSavedKeys)
{
    const fs::path path = tempFolder() / "keyboard.ini";
    const std::string old = "[shortcut.0]\r\nname=編集:元に戻す\r\ncode=90\r\n";
    buildWithFile(old);
    for (auto& entry : shortcuts().getEntries()) {
        // Flips the Shift bit of each bound key, so these entries must all be saved and the text
        // grows well past the 100 bytes allowed below. Entries without a key stay at 0.
        entry.code = entry.code == 0 ? 0 : entry.code ^ 0x2000;
    }
    // The disk fills up in the middle of the write.
    const int code = TestSupport::runChild([&] {
        // This runs in a child, so the limit ends with it. Ignoring the signal lets a write past
        // the limit fail with an error instead of killing the process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        if (shortcuts().save()) {
            return 1;
        }
        // Exit code 1 means that save() claimed success; 2 means that the saved keys changed or
        // that there was not exactly one error box.
        return shortcuts().getSavedCodes().size() == 1 && errorBoxes.size() == 1 ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readBytes(path), old);
    // No temporary or half-written file may stay beside the old one.
    for (const auto& entry : fs::directory_iterator(path.parent_path())) {
        EXPECT_EQ(entry.path().filename(), "keyboard.ini");
    }

    // A folder that does not exist: nothing is written, the saved keys stay.
    shortcuts().filePath = (tempFolder() / "missing" / "keyboard.ini").wstring();
    EXPECT_FALSE(shortcuts().save());
    EXPECT_EQ(shortcuts().getSavedCodes().size(), 1u);
    // The error box of the child is not counted here, since the child worked on its own copy of
    // the memory.
    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_NE(errorBoxes[0].find(L"missing"), std::wstring::npos);
    EXPECT_EQ(countLog(System::Log::ERROR, "keyboard file not saved."), 1);
}

// A widget holding the press whose drag a key cancels.
class Dragger final : public Window::WindowMouse {
public:
    explicit Dragger(Platform::Ui::Window* window) : WindowMouse(window, &area_, 100) {}
    void onCaptureCancel() override { ++cancels; }
    int cancels = 0;

private:
    Window::WindowRect area_{0, 0, 100, 100};
};

TEST_F(ShortcutTest, AKeyWhileAnEditRecordsCancelsTheDragAndRunsNothing)
{
    buildMenus();
    System::Singleton<Undo::UndoService> undo;
    Dragger dragger(windows().getMainWindow());
    Platform::Ui::Message press;
    press.type = Platform::Ui::MessageType::LButtonDown;
    press.x = 10;
    press.y = 10;
    windows().getMainWindow()->sendMessage(press);
    // The press goes through the window so that the cursor holds this widget; dragging is then set
    // by hand.
    ASSERT_EQ(System::Singleton<Window::MouseCursor>::getInstance()->getPressed(), &dragger);
    dragger.dragging = 1;
    // The open undo group is what makes the key cancel the drag and run nothing; after the commit
    // below, the same key runs its command.
    undo.getInstance()->beginGroup();

    bool used = true;
    EXPECT_EQ(runKey('C', true, false, false, &used), L"");
    EXPECT_FALSE(used);
    EXPECT_EQ(dragger.cancels, 1);
    EXPECT_EQ(dragger.dragging, 0);

    undo.getInstance()->commit();
    EXPECT_EQ(runKey('C', true, false, false, &used), L"オブジェクトをコピー");
    EXPECT_TRUE(used);
}

TEST_F(ShortcutTest, AnEntryWithAnActionRunsItAndItsErrorsAreShown)
{
    shortcuts().registerShortcut(L"試験:動作", 'K', [] { throw std::runtime_error("action failure."); }, {}, 0);
    bool used = false;
    // The exception must not leave execute: the key counts as used and the message appears in a
    // box. No menus are built, as the entry brings its own action.
    runKey('K', false, false, false, &used);
    EXPECT_TRUE(used);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "action failure.");
}

}  // namespace

/*
 * Runs the file and folder pickers against real Qt file dialogs. A test queues a handler with
 * TestSupport::answerNextModal before it calls a picker, because the call returns only after its
 * dialog has closed. The handler copies the dialog's state into shown or into locals, then accepts
 * or rejects it. Afterwards the test compares those copies, the returned bool and the path
 * argument, which is both input and output. The fixture provides a temporary folder that holds sub
 * and a.vnp2.
 */
#include "dialog/FilePicker.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "dialog/FileDialogTemplate.h"
#include "platform/ui/dialog/DialogControl.h"

#include "ModalAnswer.h"
#include "QtApplication.h"

namespace file_picker_test {

namespace {

namespace fs = std::filesystem;

// Caption and patterns alternate, each ended by a NUL. The last written NUL plus the literal's own
// terminator make the double NUL that ends the list, so a new pair must keep its trailing \0.
constexpr wchar_t kFilter[] = L"ProjectFile (*.vnp2)\0*.vnp2\0SceneFile (*.scene)\0*.scene;*.scn\0AllFile (*.*)\0*.*\0";

// What the picker showed when it opened.
struct Shown {
    QString folder;
    QStringList files;
    QStringList filters;
    QString selectedFilter;
    QString suffix;
    QString title;
    bool confirmOverwrite = false;
    int shows = 0;
};

class FilePickerTest : public testing::Test {
protected:
    // Qt needs its application object before the first widget exists, so it is made once ahead of
    // the suite's tests.
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    void SetUp() override
    {
        fs::create_directories(folder / "sub");
        // The refused-name test types a.vnp2 into an open picker, which accepts an existing file,
        // so the file has to be there.
        std::ofstream(folder / "a.vnp2") << "x";
    }
    void TearDown() override { fs::remove_all(folder); }

    // Notes the picker and answers it: typed text then OK, or Cancel when typed is null.
    void answer(const char* typed)
    {
        // The handler runs later, inside the picker call, and keeps the typed pointer rather than
        // a copy. The text must therefore outlive that call, as string literals do.
        TestSupport::answerNextModal([this, typed](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            ASSERT_NE(dialog, nullptr);
            ++shown.shows;
            shown.folder = dialog->directory().absolutePath();
            shown.files = dialog->selectedFiles();
            shown.filters = dialog->nameFilters();
            shown.selectedFilter = dialog->selectedNameFilter();
            shown.suffix = dialog->defaultSuffix();
            shown.title = dialog->windowTitle();
            shown.confirmOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            // A native dialog would have no Qt child widgets, and the lookup of the name box below
            // depends on them.
            EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
            if (typed == nullptr) {
                static_cast<QDialog*>(dialog)->reject();
                return;
            }
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) {
                name->setText(QString::fromUtf8(typed));
            }
            // QFileDialog declares accept as protected, so the call goes through QDialog, where it
            // is public. Virtual dispatch still runs the file dialog's own handling of the typed
            // name.
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    // The process id keeps test processes running side by side apart. Tests within one process
    // share the path, which is why TearDown removes the whole tree.
    fs::path folder = fs::temp_directory_path() / ("qv-picker-" + std::to_string(::getpid()));
    Shown shown;
};

TEST_F(FilePickerTest, FiltersComeFromTheNulSeparatedPairs)
{
    answer(nullptr);
    std::wstring path = folder.wstring() + L"/";
    EXPECT_FALSE(Dialog::selectOpenFile(path, kFilter));
    // The patterns half of a pair replaces the bracketed part of its caption, with semicolons
    // turned into spaces: "SceneFile (*.scene)" with "*.scene;*.scn" becomes "SceneFile (*.scene
    // *.scn)".
    EXPECT_EQ(shown.filters,
              (QStringList{"ProjectFile (*.vnp2)", "SceneFile (*.scene *.scn)", "AllFile (*.*)"}));
}

// A path ending in "/" opens that folder with no name; an extension of the
// second entry selects that entry; an extension no entry lists, the first.
TEST_F(FilePickerTest, StartingFolderNameAndFilterFollowThePath)
{
    struct Case {
        const char* name;
        std::wstring path;
        QString folder;
        QString selectedFilter;
        QString suffix;
    };
    const QString base = QString::fromStdWString(folder.wstring());
    // For x.scn the second entry matches through its second pattern, yet the suffix is "scene",
    // taken from that entry's first pattern. For y.txt the "*.*" entry does not count as listing
    // the extension, so the first entry and "vnp2" apply.
    const Case cases[] = {
        {"folder", folder.wstring() + L"/sub/", base + "/sub", "ProjectFile (*.vnp2)", "vnp2"},
        {"second entry", folder.wstring() + L"/sub/x.scn", base + "/sub", "SceneFile (*.scene *.scn)", "scene"},
        {"unlisted", folder.wstring() + L"/y.txt", base, "ProjectFile (*.vnp2)", "vnp2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, values noted in the previous case could satisfy this one.
        shown = {};
        answer(nullptr);
        std::wstring path = c.path;
        EXPECT_FALSE(Dialog::selectSaveFile(path, kFilter, nullptr, true, Dialog::kOverwritePrompt));
        EXPECT_EQ(path, c.path) << "Cancel keeps the path";
        EXPECT_EQ(shown.folder, c.folder);
        EXPECT_EQ(shown.selectedFilter, c.selectedFilter);
        EXPECT_EQ(shown.suffix, c.suffix);
        EXPECT_TRUE(shown.confirmOverwrite);
        // With no name given, Qt may report no selection or the folder itself, so either form
        // passes.
        if (c.path.back() == L'/') {
            EXPECT_TRUE(shown.files.isEmpty() || shown.files.front().endsWith('/') || QFileInfo(shown.files.front()).isDir());
        }
    }
}

// "clip" gets the entry's extension only with the default-extension switch on.
TEST_F(FilePickerTest, SavingANameWithoutExtension)
{
    for (const bool withExtension : {true, false}) {
        SCOPED_TRACE(withExtension);
        shown = {};
        answer("clip");
        std::wstring path = folder.wstring() + L"/";
        EXPECT_TRUE(Dialog::selectSaveFile(path, kFilter, L"保存", withExtension, 0));
        // The first entry is selected because the path ends in a slash, hence "vnp2" when the
        // switch is on.
        EXPECT_EQ(fs::path(path), folder / (withExtension ? "clip.vnp2" : "clip"));
        EXPECT_EQ(shown.title.toStdWString(), L"保存");
        EXPECT_FALSE(shown.confirmOverwrite);
    }
}

// The name is cut at the path limit; a name holding a NUL is dropped and the
// picker shows once, with an empty name.
TEST_F(FilePickerTest, LongAndRefusedNames)
{
    answer(nullptr);
    std::wstring longPath = folder.wstring() + L"/" + std::wstring(5000, L'a');
    const std::wstring kept = longPath;
    EXPECT_FALSE(Dialog::selectSaveFile(longPath, kFilter, nullptr, false, 0));
    EXPECT_EQ(longPath, kept);
    // Reading front() of an empty list is undefined, so the test stops here if nothing is
    // selected.
    ASSERT_EQ(shown.files.size(), 1);
    const auto name = QFileInfo(shown.files.front()).fileName().toStdWString();
    // The limit of 4095 characters covers the folder, the slash and the name. With a folder of 20
    // characters, 4095 - 20 - 1 leaves 4074 letters of the 5000.
    EXPECT_EQ(name, std::wstring(4095 - folder.wstring().size() - 1, L'a'));

    shown = {};
    answer("a.vnp2");
    // The NUL is added as a counted string, since a plain literal would end at it and the rest of
    // the name would be lost before the picker saw it.
    std::wstring refused = folder.wstring() + L"/b" + std::wstring(1, L'\0') + L"c.vnp2";
    EXPECT_TRUE(Dialog::selectOpenFile(refused, kFilter));
    EXPECT_EQ(shown.shows, 1);
    EXPECT_EQ(fs::path(refused), folder / "a.vnp2");
}

// The output settings template below the save picker: two buttons and two texts, the slots
// hearing the opening, a button and the closing, the texts set by them shown.
TEST_F(FilePickerTest, OutputSettingExtensionBelowTheSavePicker)
{
    struct Extension : Dialog::FileDialogTemplate {
        Extension() : FileDialogTemplate(kOutputSettingTemplate) {}
        void onInitDialog() override
        {
            ++inits;
            // Only 1003 and 1002 are set at opening. In the comparison below, 1001 therefore shows
            // the template's own text and 1004 is still empty.
            setItemText(1003, L"320x240");
            setItemText(1002, L"設定");
        }
        void onCommand(std::int32_t control) override
        {
            commands.push_back(control);
            setItemText(1004, L"JPEG品質:50");
        }
        void onDestroy() override { ++destroys; }
        int inits = 0;
        int destroys = 0;
        std::vector<std::int32_t> commands;
    } extension;
    using Texts = std::map<int, std::wstring>;
    Texts opened;
    Texts pressed;
    std::map<int, bool> buttons;
    std::uint64_t windowId = 0;
    TestSupport::answerNextModal([&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        auto* area = dialog->findChild<QWidget*>(QStringLiteral("fileDialogExtension"));
        ASSERT_NE(area, nullptr);
        const auto texts = [area] {
            Texts found;
            for (QWidget* control : area->findChildren<QWidget*>()) {
                // Widgets without a control id report 0. Skipping them keeps labels or inner parts
                // of a control out of the map.
                if (Platform::Ui::controlId(control) != 0) {
                    found[Platform::Ui::controlId(control)] = Platform::Ui::controlText(control);
                }
            }
            return found;
        };
        opened = texts();
        for (auto* button : area->findChildren<QPushButton*>()) {
            buttons[Platform::Ui::controlId(button)] = true;
            if (Platform::Ui::controlId(button) == 1002) {
                // click() runs the connected slots before it returns, so the texts collected after
                // this loop already include what onCommand wrote.
                button->click();
            }
        }
        pressed = texts();
        // Read while the dialog is open, because the extension's area is gone once it closes.
        windowId = extension.nativeWindowId();
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText("clip");
        static_cast<QDialog*>(dialog)->accept();
    });
    std::wstring path = folder.wstring() + L"/";
    EXPECT_TRUE(Dialog::selectSaveFile(path, kFilter, L"JPEGファイル出力", true, 0, &extension));
    EXPECT_EQ(fs::path(path), folder / "clip.vnp2");
    EXPECT_EQ(opened, (Texts{{1001, L"Setting"}, {1002, L"設定"}, {1003, L"320x240"}, {1004, L""}}));
    EXPECT_EQ(buttons, (std::map<int, bool>{{1001, true}, {1002, true}}));
    EXPECT_EQ(extension.commands, std::vector<std::int32_t>{1002});
    EXPECT_EQ(pressed.at(1004), L"JPEG品質:50");
    EXPECT_NE(windowId, 0u);
    EXPECT_EQ(extension.inits, 1);
    EXPECT_EQ(extension.destroys, 1);
    // Closed: the area is gone and texts are no longer reached.
    EXPECT_EQ(extension.area, nullptr);
    EXPECT_EQ(extension.getItemText(1004), L"");
}

TEST_F(FilePickerTest, FolderPickerStartsInTheFolderAndCancelKeepsThePath)
{
    TestSupport::answerNextModal([this](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        shown.folder = dialog->directory().absolutePath();
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        static_cast<QDialog*>(dialog)->reject();
    });
    std::wstring path = (folder / "sub").wstring();
    EXPECT_FALSE(Dialog::selectFolder(path));
    EXPECT_EQ(path, (folder / "sub").wstring());
    EXPECT_EQ(shown.folder.toStdWString(), (folder / "sub").wstring());

    TestSupport::answerNextModal([this](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        // No name is typed here: accepting in directory mode yields the folder the dialog
        // currently stands in.
        dialog->setDirectory(QString::fromStdWString((folder / "sub").wstring()));
        static_cast<QDialog*>(dialog)->accept();
    });
    std::wstring chosen;
    EXPECT_TRUE(Dialog::selectFolder(chosen));
    EXPECT_EQ(fs::path(chosen), folder / "sub");
}

}  // namespace

}  // namespace file_picker_test

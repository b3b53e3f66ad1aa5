/*
 * Runs the file picker and the one-line input dialog and checks what they show and what they give
 * back. Each test first registers an answer through answerNextModal and then makes the call that
 * opens the dialog. The answer inspects the dialog while it is open and accepts or rejects it,
 * which lets the call return. What the answer saw is stored in locals captured by reference and
 * checked afterwards.
 */
#include "platform/ui/FileDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QTreeView>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FileListRow.h"
#include "ModalAnswer.h"
#include "QtApplication.h"
#include "platform/ui/InputDialog.h"

namespace {

namespace fs = std::filesystem;

// Owns a temporary folder with two files and a subfolder, made anew for each test and removed with
// all its contents afterwards. The process id in its name keeps test processes that run side by
// side apart.
class FileDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    void SetUp() override
    {
        // Creates the parent folder along with sub, so the two files below have a place to go.
        fs::create_directories(folder / "sub");
        std::ofstream(folder / "a.vnp2") << "x";
        std::ofstream(folder / "b.txt") << "x";
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder = fs::temp_directory_path() / ("qv-file-dialog-" + std::to_string(::getpid()));
    // Ends in a slash, unlike the folder a QFileDialog reports, so tests compare the reported one
    // with folder itself.
    std::wstring start() const { return folder.wstring() + L"/"; }
    // Carries the project filter only; a test that must see other files replaces filters
    // afterwards.
    static Platform::Ui::FileDialogRequest request(const std::wstring& folderPath, const std::wstring& name, bool save)
    {
        Platform::Ui::FileDialogRequest r;
        r.filters = {{L"ProjectFile", L"*.vnp2"}};
        r.folder = folderPath;
        r.name = name;
        r.save = save;
        return r;
    }
};

// The picker lists a file's size in whole kilobytes with thousands commas and its date as
// year/month/day hour:minute, as the Japanese interface writes them (not the desktop locale's
// "154.3 KiB" and "18 Dec 2026"), in columns wide enough for the texts.
TEST_F(FileDialogTest, ListsSizesAndDatesInTheJapaneseFormWhole)
{
    const fs::path big = folder / "big.bin";
    // The temporary stream closes at the end of the statement, so the full size is on disk.
    // 1,580,000 / 1024 is about 1542.97, which the list must show as 1,543 KB; cutting the
    // fraction would give 1,542.
    std::ofstream(big, std::ios::binary) << std::string(1'580'000, 'x');
    // The single-digit hour and minute make the expected "09:05" check the zero padding as well.
    const QDateTime stamp(QDate(2026, 12, 18), QTime(9, 5));
    {
        // QFile sets a time only on an open file, and ReadWrite opens it without emptying it. The
        // time is set after the content is written, because writing would change it again.
        QFile file(QString::fromStdString(big.string()));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    QString size;
    QString date;
    int sizeRoom = 0;
    int dateRoom = 0;
    int sizeNeeds = 0;
    int dateNeeds = 0;
    TestSupport::answerNextModal([&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        // Inside a lambda ASSERT leaves only the lambda; the test body still goes on to its own
        // checks.
        ASSERT_NE(dialog, nullptr);
        // The object name Qt's own file dialog gives its detail list.
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        QAbstractItemModel* model = list->model();
        // Qt's file model reads folders in the background, so the row may not exist yet when the
        // dialog opens.
        const QModelIndex row = TestSupport::waitForFileRow(*list, QStringLiteral("big.bin"), 1);
        if (row.isValid()) {
            // Columns 1 and 3 of Qt's file model hold the size and the modification date. If the
            // row was not found, the texts stay empty and the checks below fail.
            size = model->index(row.row(), 1, row.parent()).data().toString();
            date = model->index(row.row(), 3, row.parent()).data().toString();
            sizeRoom = list->header()->sectionSize(1);
            dateRoom = list->header()->sectionSize(3);
            sizeNeeds = list->fontMetrics().horizontalAdvance(size);
            dateNeeds = list->fontMetrics().horizontalAdvance(date);
        }
        // Reached whether or not the row was found, so the dialog closes in both cases.
        dialog->reject();
    });
    std::wstring path;
    Platform::Ui::FileDialogRequest r = request(start(), L"", false);
    // The project filter would hide big.bin, so it is replaced with one that matches it.
    r.filters = {{L"AllFile", L"*.*"}};
    EXPECT_EQ(Platform::Ui::runFileDialog(r, path), Platform::Ui::FileDialogAnswer::Cancelled);
    EXPECT_EQ(size, QStringLiteral("1,543 KB"));
    EXPECT_EQ(date, QStringLiteral("2026/12/18 09:05"));
    EXPECT_GT(sizeRoom, sizeNeeds);
    EXPECT_GT(dateRoom, dateNeeds);
}

// What the open dialog started on, and the file it gives back on OK.
TEST_F(FileDialogTest, OpenStartsInTheFolderAndAnswersTheChosenFile)
{
    QString shownFolder;
    QStringList shownFilters;
    TestSupport::answerNextModal([&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        shownFolder = dialog->directory().absolutePath();
        shownFilters = dialog->nameFilters();
        dialog->selectFile("a.vnp2");
        // QFileDialog makes accept protected, while QDialog has it public. The call is virtual, so
        // the file dialog's own accept still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    std::wstring path;
    EXPECT_EQ(Platform::Ui::runFileDialog(request(start(), L"", false), path), Platform::Ui::FileDialogAnswer::Chosen);
    EXPECT_EQ(fs::path(path), folder / "a.vnp2");
    EXPECT_EQ(shownFolder.toStdWString(), folder.wstring());
    EXPECT_EQ(shownFilters, QStringList{"ProjectFile (*.vnp2)"});
}

// The answer accepts without touching the dialog, so the result must come from the folder and name
// of the request. No new.vnp2 exists in sub, which leaves Qt no overwriting to ask about.
TEST_F(FileDialogTest, SaveFillsInTheNameOfTheStartingPath)
{
    QString shownFolder;
    QStringList shownFiles;
    TestSupport::answerNextModal([&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        shownFolder = dialog->directory().absolutePath();
        shownFiles = dialog->selectedFiles();
        static_cast<QDialog*>(dialog)->accept();
    });
    std::wstring path;
    EXPECT_EQ(Platform::Ui::runFileDialog(request((folder / "sub").wstring() + L"/", L"new.vnp2", true), path),
              Platform::Ui::FileDialogAnswer::Chosen);
    EXPECT_EQ(fs::path(path), folder / "sub" / "new.vnp2");
    EXPECT_EQ(shownFolder.toStdWString(), (folder / "sub").wstring());
}

// The path goes in with a value, so a cancelled dialog that cleared or replaced it would be
// noticed, for opening and saving alike.
TEST_F(FileDialogTest, CancelLeavesThePath)
{
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        TestSupport::answerNextModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
        std::wstring path = start();
        EXPECT_EQ(Platform::Ui::runFileDialog(request(start(), L"a.vnp2", save), path),
                  Platform::Ui::FileDialogAnswer::Cancelled);
        EXPECT_EQ(path, start());
    }
}

// The one-line text dialog starts with the initial text and answers what was typed.
TEST(InputDialogTest, AnswersTheTextOnOkAndNothingOnCancel)
{
    // A plain TEST has no fixture to set up the application.
    TestSupport::ensureQtApplication();
    QString shownTitle;
    QString shownText;
    TestSupport::answerNextModal([&](QWidget* widget) {
        auto* dialog = qobject_cast<QInputDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        shownTitle = dialog->windowTitle();
        shownText = dialog->textValue();
        dialog->setTextValue(QString::fromStdWString(L"シーン2"));
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(Platform::Ui::inputString(L"名前", L"Root", nullptr), L"シーン2");
    EXPECT_EQ(shownTitle.toStdWString(), L"名前");
    EXPECT_EQ(shownText.toStdWString(), L"Root");

    TestSupport::answerNextModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    // An empty optional tells a cancelled dialog apart from OK on an empty text.
    EXPECT_EQ(Platform::Ui::inputString(L"名前", L"Root", nullptr), std::nullopt);
}

// A path typed over the proposed name replaces it: the file is the typed path, not the typed
// path appended to the proposed name.
TEST_F(FileDialogTest, APathTypedOverTheProposedNameReplacesIt)
{
    const std::wstring typed = (folder / "sub" / "frame.png").wstring();
    QString selected;
    TestSupport::answerNextModal([&](QWidget* widget) {
        // Lets events still queued from the opening run before the selection is read.
        QApplication::processEvents();
        auto* name = widget->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        // Read before the typing, which replaces the selection. The proposed name must be selected
        // whole, or the typed path would be joined to what is left of it.
        selected = name->selectedText();
        name->setFocus();
        // A line edit inserts the text an event carries, so one event with key code 0 types the
        // whole path.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromStdWString(typed));
        QApplication::sendEvent(name, &key);
        static_cast<QDialog*>(widget)->accept();
    });
    std::wstring path;
    ASSERT_EQ(Platform::Ui::runFileDialog(request(start(), L"edit1.png", true), path),
              Platform::Ui::FileDialogAnswer::Chosen);
    EXPECT_EQ(selected.toStdWString(), L"edit1.png");
    EXPECT_EQ(path, typed);
}

// Without a folder of its own a picker starts in the home folder, later in the folder of the
// last file a picker gave.
TEST_F(FileDialogTest, WithoutAFolderThePickerStartsAtHomeThenWhereTheLastFileWas)
{
    std::vector<QString> shown;
    // An empty file cancels.
    const auto answer = [&shown](std::wstring file) {
        // file is captured by value because this lambda runs after the outer one has returned;
        // shown lives until the end of the test.
        TestSupport::answerNextModal([&shown, file](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            ASSERT_NE(dialog, nullptr);
            shown.push_back(dialog->directory().absolutePath());
            if (!file.empty()) {
                TestSupport::typeFileAndAccept(dialog, file);
            } else {
                static_cast<QDialog*>(dialog)->reject();
            }
        });
    };
    std::wstring path;
    answer((folder / "sub" / "first.vnp2").wstring());
    ASSERT_EQ(Platform::Ui::runFileDialog(request(L"", L"", true), path), Platform::Ui::FileDialogAnswer::Chosen);
    EXPECT_EQ(path, (folder / "sub" / "first.vnp2").wstring());
    // The first dialog saved and this one opens, so the remembered folder has to be shared by both
    // kinds.
    answer(L"");
    EXPECT_EQ(Platform::Ui::runFileDialog(request(L"", L"", false), path), Platform::Ui::FileDialogAnswer::Cancelled);
    // Both answers must have run before shown is indexed.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], QDir::homePath());
    EXPECT_EQ(shown[1].toStdWString(), (folder / "sub").wstring());
}

}  // namespace

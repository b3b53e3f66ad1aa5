#include "platform/ui/FileDialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ModalAnswer.h"
#include "QtApplication.h"
#include "platform/ui/InputDialog.h"

namespace {

namespace fs = std::filesystem;

class FileDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    void SetUp() override
    {
        fs::create_directories(folder / "sub");
        std::ofstream(folder / "a.vnp2") << "x";
        std::ofstream(folder / "b.txt") << "x";
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder = fs::temp_directory_path() / ("qv-file-dialog-" + std::to_string(::getpid()));
    std::wstring start() const { return folder.wstring() + L"/"; }
};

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
        static_cast<QDialog*>(dialog)->accept();
    });
    std::wstring path = start();
    EXPECT_TRUE(Platform::Ui::selectOpenFile(path, L"ProjectFile (*.vnp2)", nullptr));
    EXPECT_EQ(fs::path(path), folder / "a.vnp2");
    EXPECT_EQ(shownFolder.toStdWString(), folder.wstring());
    EXPECT_EQ(shownFilters, QStringList{"ProjectFile (*.vnp2)"});
}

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
    std::wstring path = (folder / "sub" / "new.vnp2").wstring();
    EXPECT_TRUE(Platform::Ui::selectSaveFile(path, L"ProjectFile (*.vnp2)", nullptr));
    EXPECT_EQ(fs::path(path), folder / "sub" / "new.vnp2");
    EXPECT_EQ(shownFolder.toStdWString(), (folder / "sub").wstring());
}

TEST_F(FileDialogTest, CancelLeavesThePath)
{
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        TestSupport::answerNextModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
        std::wstring path = start();
        const bool chosen = save ? Platform::Ui::selectSaveFile(path, L"ProjectFile (*.vnp2)", nullptr)
                                 : Platform::Ui::selectOpenFile(path, L"ProjectFile (*.vnp2)", nullptr);
        EXPECT_FALSE(chosen);
        EXPECT_EQ(path, start());
    }
}

// The output picker: titled by the writer, its pair filter shown, a bare name given the first extension.
TEST_F(FileDialogTest, OutputPickerTitlesFiltersAndAddsTheExtension)
{
    const std::wstring filter(L"AviFile\0*.avi;*.avi2\0PngFile (*.png)\0*.png\0\0", 43);
    QString shownTitle;
    QStringList shownFilters;
    bool confirms = false;
    TestSupport::answerNextModal([&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        shownTitle = dialog->windowTitle();
        shownFilters = dialog->nameFilters();
        confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        static_cast<QDialog*>(dialog)->accept();
        if (dialog->isVisible()) {
            ADD_FAILURE() << "still open";
            static_cast<QDialog*>(dialog)->reject();
        }
    });
    std::wstring path = (folder / "movie").wstring();
    EXPECT_TRUE(Platform::Ui::selectOutputFile(path, L"AVIファイル出力", filter, nullptr));
    EXPECT_EQ(fs::path(path), folder / "movie.avi");
    EXPECT_EQ(shownTitle.toStdWString(), L"AVIファイル出力");
    EXPECT_EQ(shownFilters, (QStringList{"AviFile (*.avi *.avi2)", "PngFile (*.png)"}));
    EXPECT_TRUE(confirms);
}

// The one-line text dialog starts with the initial text and answers what was typed.
TEST(InputDialogTest, AnswersTheTextOnOkAndNothingOnCancel)
{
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
    EXPECT_EQ(Platform::Ui::inputString(L"名前", L"Root", nullptr), std::nullopt);
}

}  // namespace

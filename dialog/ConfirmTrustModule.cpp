/*
 * Builds the questions asked before a plug-in, script or package is used, installed or removed.
 * Each public function sets up a local form and ends in ask(), which adds the closing note and the
 * two buttons, runs the form and returns the answer. The single-file questions share
 * confirmFile(); the two package questions use addPackageTexts() and addFileList() instead. The
 * functions only ask: acting on the answer is left to the caller.
 */
#include "dialog/ConfirmTrustModule.h"

#include <cstdint>
#include <iterator>
#include <memory>

#include "core/Text.h"
#include "dialog/DialogItem.h"
#include "dialog/DialogItemStatic.h"
#include "platform/ui/dialog/DialogControl.h"

namespace Dialog {

namespace {

constexpr const wchar_t* kInstallTitle = L"プラグイン・スクリプトのインストール";
constexpr const wchar_t* kInstallHeading = L"下記のプラグインまたはスクリプトのファイルをインストールします";
constexpr const wchar_t* kTrustText = L"このプラグイン・スクリプトを信頼して使用する";
constexpr const wchar_t* kRefuseInstallText = L"インストールしない";
constexpr const wchar_t* kRestartNote = L"※インストール後にアプリケーションを再起動します";
// The heading's icon beside a list of files.
constexpr float kPackageIconScale = 2.25f;

// Only the bare word is looked up for translation; the space and the brackets are added
// afterwards.
std::wstring suffix(const wchar_t* word)
{
    return L" (" + translateDialogText(word) + L")";
}

// Bytes in the largest unit that keeps a figure of at least one, 1024 to the next.
std::wstring sizeText(std::uint64_t bytes)
{
    // Below 1024 the count is exact and is printed without a decimal.
    if (bytes < 1024) {
        return std::to_wstring(bytes) + L" B";
    }
    static const wchar_t* const kUnits[] = {L"KB", L"MB", L"GB", L"TB"};
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // 1536 bytes start at 1.5 and skip the loop, giving "1.5 KB"; 5242880 bytes start at 5120 and
    // take one step, giving "5.0 MB". The second test stops at the last unit, so 2048 TB prints as
    // "2048.0 TB" instead of indexing past the table.
    while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
        value /= 1024.0;
        ++unit;
    }
    return System::formatString(L"%.1f %s", value, kUnits[unit]);
}

}  // namespace

ConfirmTrustModule::PackageFileView::PackageFileView(std::wstring text) : text(std::move(text)) {}

// The list is given a single column, so the index makes no difference.
std::wstring ConfirmTrustModule::PackageFileView::getText(int)
{
    return text;
}

void ConfirmTrustModule::addWarning(const wchar_t* text, float iconScale)
{
    DialogItemStatic* heading = addStatic(text);
    heading->icon = Platform::Ui::MessageBoxIcon::Warning;
    heading->iconScale = iconScale;
}

// The flag only chooses which kind of static is added; either way the text is marked verbatim.
DialogItemStatic* ConfirmTrustModule::addVerbatim(const std::wstring& text, bool fullWidth)
{
    DialogItemStatic* item = fullWidth ? addStaticFullWidth(text) : addStatic(text);
    item->verbatim = true;
    return item;
}

void ConfirmTrustModule::addPackageTexts(const std::wstring& name, const std::wstring& information)
{
    if (!name.empty()) {
        addVerbatim(name, true)->bold = true;
    }
    if (!information.empty()) {
        addVerbatim(information, true);
    }
}

void ConfirmTrustModule::addFileList(const std::vector<Plugin::PackageFile>& files, bool showStates)
{
    // The list takes ownership of its lines through the unique_ptr rows pushed below.
    auto* list = add<DialogItemListView<PackageFileView>>(128, false, false);
    list->addColumn(L"", 0);
    // Both counters cover just the files whose size is shown; a file with a negative size adds to
    // neither.
    std::uint64_t total = 0;
    std::size_t brought = 0;
    for (const Plugin::PackageFile& file : files) {
        // The additions follow a fixed order: size, state, conflict. An untranslated line for a
        // file a.txt of 2048 bytes that replaces another reads "a.txt [2.0 KB] (上書き)".
        std::wstring text = file.path;
        // What a package brings is shown with its size, so that an archive that
        // unpacks to far more than itself is seen before it is accepted.
        if (showStates && file.size >= 0) {
            text += L" [" + sizeText(static_cast<std::uint64_t>(file.size)) + L"]";
            total += static_cast<std::uint64_t>(file.size);
            ++brought;
        }
        if (showStates && file.state == Plugin::PackageFile::kOverwrite) {
            text += suffix(L"上書き");
        } else if (showStates && file.state == Plugin::PackageFile::kDelete) {
            text += suffix(L"削除");
        }
        // Not tied to showStates, so a conflict is marked in the uninstall list as well.
        if (file.conflict) {
            text += suffix(L"パッケージの競合");
        }
        list->rows.push_back(std::make_unique<PackageFileView>(std::move(text)));
    }
    // A single file already shows its size on its own line, so a total appears from two files on.
    // With showStates off the count stays 0 and there is no total.
    if (brought > 1) {
        addVerbatim(System::formatString(L"合計 %llu ファイル [%s]", static_cast<unsigned long long>(brought),
                                         sizeText(total).c_str()),
                    true);
    }
}

void ConfirmTrustModule::addRiskNotes()
{
    addStatic(L"プラグインやスクリプトは有用ですがマルウェア等のプログラムが含まれるリスクがあります");
    addStatic(L"信頼できる開発元から提供されていることを確認して使用してください");
}

// Must be the last call on a form: it runs the form before returning, so whatever is added later
// would not be part of it.
bool ConfirmTrustModule::ask(const wchar_t* closingNote, const wchar_t* confirmText, const wchar_t* refuseText,
                             QWidget* owner)
{
    addStatic(closingNote)->bold = true;
    addMargin(8);
    addConfirmButton(confirmText, refuseText);
    // No OK button, and Return never confirms.
    buttonMode = 3;
    // With an owner the form opens over that window; the install and new-file questions pass null.
    return owner != nullptr ? createOver(0, owner) : create(0, nullptr);
}

bool ConfirmTrustModule::confirmFile(const wchar_t* title, const wchar_t* heading, const std::wstring& shown,
                                     const wchar_t* closingNote, const wchar_t* refuseText)
{
    // The form is a local object, which is enough because ask() returns only once the question is
    // answered.
    ConfirmTrustModule dialog;
    dialog.title = title;
    dialog.addWarning(heading, 1.0f);
    dialog.addMargin(4);
    DialogItemStatic* file = dialog.addVerbatim(shown, false);
    file->style = Platform::Ui::kWsBorder;
    file->bold = true;
    dialog.addMargin(8);
    dialog.addRiskNotes();
    dialog.addMargin(4);
    return dialog.ask(closingNote, kTrustText, refuseText, nullptr);
}

bool ConfirmTrustModule::confirmNewFile(const std::wstring& key)
{
    return confirmFile(L"スクリプト・プラグインの追加", L"下記のプラグインまたはスクリプトのファイルが追加されています", key,
                       L"※使用しない場合はファイルを削除してください", L"使用しない");
}

bool ConfirmTrustModule::confirmInstallFile(const std::wstring& path, bool overwrite)
{
    // The suffix is joined to the path before the line is marked verbatim, which is why suffix()
    // translates its own word.
    return confirmFile(kInstallTitle, kInstallHeading, overwrite ? path + suffix(L"上書き") : path, kRestartNote,
                       kRefuseInstallText);
}

bool ConfirmTrustModule::confirmInstallPackage(const std::vector<Plugin::PackageFile>& files, const std::wstring& name,
                                               const std::wstring& information, const std::wstring& description)
{
    ConfirmTrustModule dialog;
    dialog.title = kInstallTitle;
    dialog.addWarning(kInstallHeading, kPackageIconScale);
    dialog.addMargin(4);
    dialog.addPackageTexts(name, information);
    if (!description.empty()) {
        dialog.add<DialogItemStaticText>(nullptr, description)->height = 128;
    }
    // Here the sizes and states are shown, since they tell what the package would write, replace
    // or delete.
    dialog.addFileList(files, true);
    dialog.addMargin(8);
    dialog.addRiskNotes();
    dialog.addMargin(4);
    return dialog.ask(kRestartNote, kTrustText, kRefuseInstallText, nullptr);
}

bool ConfirmTrustModule::confirmUninstallPackage(QWidget* owner, const std::vector<Plugin::PackageFile>& files,
                                                 const std::wstring& name, const std::wstring& information)
{
    ConfirmTrustModule dialog;
    dialog.title = L"プラグイン・スクリプトのアンインストール";
    dialog.addWarning(L"下記のプラグインまたはスクリプトのファイルをアンインストールします", kPackageIconScale);
    dialog.addMargin(4);
    dialog.addPackageTexts(name, information);
    // Passing false leaves out sizes, total and state suffixes.
    dialog.addFileList(files, false);
    dialog.addMargin(8);
    return dialog.ask(L"※アンインストール後にアプリケーションを再起動します", L"このプラグイン・スクリプトをアンインストールする",
                      L"アンインストールしない", owner);
}

}  // namespace Dialog

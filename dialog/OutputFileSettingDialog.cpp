#include "dialog/OutputFileSettingDialog.h"

#include "core/Singleton.h"
#include "dialog/DialogItemComboBox.h"
#include "dialog/DialogItemStatic.h"
#include "dialog/DialogItemText.h"
#include "dialog/FilePicker.h"
#include "media/Direct3DService.h"
#include "media/YUVformat.h"
#include "platform/ui/dialog/DialogControl.h"
#include "project/EditService.h"

namespace Dialog {

OutputFileSettingDialog::OutputFileSettingDialog(const std::wstring& title) : title_(title)
{
    this->title = title_.c_str();
}

bool OutputFileSettingDialog::show()
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    auto* direct3D = System::Singleton<Media::Direct3DService>::getInstance();
    if (edit == nullptr || direct3D == nullptr) {
        return false;
    }
    DialogItemFile* sound = nullptr;
    // The browse button reaches this command by its id; it has no button of its own.
    const std::int32_t browse = addCommand(nullptr, [&sound] {
        std::wstring path = Platform::Ui::controlText(sound->hwnd);
        if (selectOpenFile(path, L"WavFile (*.wav)\0*.wav\0")) {
            Platform::Ui::setControlText(sound->hwnd, path);
        }
    });
    sound = add<DialogItemFile>(L"ファイル出力完了時のサウンド", edit->settings.outputCompleteSoundFile, L"ファイル",
                                browse);
    addMargin(2);
    // Index 0 is the automatic choice; a stored name no longer in the table shows it too.
    const auto& formats = Media::YUVformat::rgbToYuvTable();
    auto* colorSpace = addListBox(L"YUV色空間", 0);
    colorSpace->addItem(L"自動");
    for (std::size_t i = 0; i < formats.size(); ++i) {
        colorSpace->addItem(formats[i].name);
        if (colorSpace->selected == 0 && !direct3D->outputYUVColorSpace.empty() &&
            formats[i].name == direct3D->outputYUVColorSpace) {
            colorSpace->selected = static_cast<std::int32_t>(i + 1);
        }
    }
    auto* range = addListBox(L"YUVレンジ", direct3D->outputYUVColorRange);
    range->addItem(L"Limited");
    range->addItem(L"Full");
    addStatic(L"ファイル出力時にYUVが利用される場合の設定です");
    if (!create(0)) {
        return false;
    }
    // The file is not tested: a missing one only stays silent at the end of an output.
    edit->settings.outputCompleteSoundFile = sound->text;
    const std::int32_t chosen = colorSpace->selected;
    direct3D->outputYUVColorSpace =
        chosen <= 0 || static_cast<std::size_t>(chosen) > formats.size() ? std::wstring()
                                                                           : formats[std::size_t(chosen) - 1].name;
    direct3D->outputYUVColorRange = range->selected;
    return true;
}

}  // namespace Dialog

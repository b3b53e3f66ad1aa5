/*
 * Edits a scene's settings and its output settings in one dialog. show creates the items from the
 * arguments, runs the dialog and copies the results back after OK. While it runs, onMessage paints
 * the colour swatch and keeps the hints in the output size boxes equal to the scene size being
 * typed. The two methods share the item pointers kept as members, which show sets before the
 * dialog opens.
 */
#include "dialog/SceneDialog.h"

#include <QPainter>

#include "dialog/DialogItemKinds.h"
#include "project/FrameRatePreset.h"

namespace Dialog {

bool SceneDialog::show(std::wstring* name, std::int32_t& sceneWidth, std::int32_t& sceneHeight,
                       std::int32_t& videoRate, std::int32_t& videoScale, std::int32_t& audioRate,
                       Media::ColorF& background, std::int32_t& outputWidth, std::int32_t& outputHeight,
                       bool& outputAudio, bool outputOnly, QWidget* owner)
{
    DialogItemText* nameItem = nullptr;
    if (name != nullptr) {
        nameItem = addText(*name, true);
    }
    sizeItem_ = addImageSize(L"解像度", sceneWidth, sceneHeight);
    // The rate and scale pair is edited as a single number and split into a pair again after OK.
    auto* rateItem =
        addNumber(L"フレームレート", Edit::getFrameRatePresetValue(videoRate, videoScale), 0.001, 1000.0);
    auto* audioItem = addInteger(L"サンプリングレート", audioRate, 1, 3072000);
    colorItem_ = add<DialogItemColor>(L"背景色", background);
    colorItem_->cueBanner = L"透明";
    addSeparator();
    outputSizeItem_ = addImageSize(L"出力リサイズ", outputWidth, outputHeight);
    // An empty box means the scene's own size, shown as its cue.
    outputSizeItem_->required = false;
    outputSizeItem_->widthCue = std::to_wstring(sceneWidth);
    outputSizeItem_->heightCue = std::to_wstring(sceneHeight);
    auto* audioOutputItem = addListBox(L"音声出力", outputAudio ? 1 : 0);
    audioOutputItem->addItem(L"しない");
    audioOutputItem->addItem(L"する");
    note = L"出力設定はファイル出力時に適用されます";
    if (outputOnly) {
        // nameItem is null when no name was passed, hence the check in the loop. The casts give
        // the different item types one common pointer type.
        for (DialogItem* item : {static_cast<DialogItem*>(nameItem), static_cast<DialogItem*>(sizeItem_),
                                 static_cast<DialogItem*>(rateItem), static_cast<DialogItem*>(audioItem),
                                 static_cast<DialogItem*>(colorItem_)}) {
            if (item != nullptr) {
                item->enabled = false;
            }
        }
    }
    const bool accepted = owner != nullptr ? createOver(0, owner) : create(0, nullptr);
    if (!accepted) {
        return false;
    }
    // The output settings are written first because they apply in both modes; output-only mode
    // returns before the scene's own values are touched.
    outputWidth = outputSizeItem_->widthValue;
    outputHeight = outputSizeItem_->heightValue;
    outputAudio = audioOutputItem->selected != 0;
    if (outputOnly) {
        return true;
    }
    if (nameItem != nullptr) {
        *name = nameItem->text;
    }
    sceneWidth = sizeItem_->widthValue;
    sceneHeight = sizeItem_->heightValue;
    const auto [rate, scale] = Edit::getFrameRatePresetRate(rateItem->value);
    videoRate = rate;
    videoScale = scale;
    audioRate = audioItem->value;
    background = colorItem_->color;
    return true;
}

bool SceneDialog::onMessage(QWidget* window, const Platform::Ui::DialogMessage& message)
{
    using namespace Platform::Ui;
    // Both this swatch and the hints below depend on items that show creates, so the pointers are
    // tested before use.
    if (message.message == kWmDrawItem && colorItem_ != nullptr && message.control == colorItem_->swatch
        && message.painter != nullptr) {
        const Media::ColorF& color = colorItem_->color;
        const QRect area(0, 0, message.width, message.height);
        // Any alpha above zero is painted as a solid colour, so a half transparent background
        // looks the same as an opaque one here.
        if (color.a > 0.0f) {
            const Media::RGB8 rgb = Media::convertColorToRGB8(color);
            message.painter->fillRect(area, QColor(rgb.r, rgb.g, rgb.b));
        } else {
            // Transparent: grey struck through.
            message.painter->fillRect(area, QColor(0xF0, 0xF0, 0xF0));
            message.painter->setPen(QPen(Qt::black, 1));
            // Pixels count from 0, so in a swatch 40 wide and 20 high the line ends at 39, 19.
            message.painter->drawLine(0, 0, message.width - 1, message.height - 1);
        }
        return true;
    }
    if (message.message == kWmCommand && message.code == kEnChange) {
        // Repaints only when the typed text parses as a colour; while it is incomplete the swatch
        // is left as it was.
        if (colorItem_ != nullptr && message.control == colorItem_->hwnd && colorItem_->parseColor(colorItem_->hwnd)) {
            repaintControl(colorItem_->swatch);
        }
        // Runs on a change in any edit box, not just the size boxes. If the scene size cannot be
        // read, the previous hints stay.
        if (sizeItem_ != nullptr && outputSizeItem_ != nullptr && !outputSizeItem_->required) {
            std::int32_t typedWidth = 0;
            std::int32_t typedHeight = 0;
            if (sizeItem_->readInput(typedWidth, typedHeight)) {
                outputSizeItem_->widthCue = std::to_wstring(typedWidth);
                outputSizeItem_->heightCue = std::to_wstring(typedHeight);
                setCueBanner(outputSizeItem_->widthEdit, outputSizeItem_->widthCue);
                setCueBanner(outputSizeItem_->heightEdit, outputSizeItem_->heightCue);
            }
        }
    }
    // Edit changes go on to the base class even after being used here; only the swatch drawing
    // ends above.
    return DialogTemplate::onMessage(window, message);
}

}  // namespace Dialog

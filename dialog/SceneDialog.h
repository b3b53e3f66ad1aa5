#pragma once

#include <cstdint>
#include <string>

#include "core/ColorF.h"
#include "dialog/DialogTemplate.h"

namespace Dialog {

class DialogItemColor;
class DialogItemImageSize;

// The settings of a scene: name, resolution, frame rate, sampling rate,
// background and the output settings applied when the scene is written to a
// file. In output-only mode only the output settings can be changed.
class SceneDialog final : public DialogTemplate {
public:
    // Every argument is read and, on OK, written back; nothing is written on
    // Cancel. A null name shows no name item. The owner null is the main window.
    bool show(std::wstring* name, std::int32_t& sceneWidth, std::int32_t& sceneHeight, std::int32_t& videoRate,
              std::int32_t& videoScale, std::int32_t& audioRate, Media::ColorF& background, std::int32_t& outputWidth,
              std::int32_t& outputHeight, bool& outputAudio, bool outputOnly, QWidget* owner = nullptr);

    bool onMessage(QWidget* window, const Platform::Ui::DialogMessage& message) override;

private:
    DialogItemColor* colorItem_ = nullptr;
    DialogItemImageSize* sizeItem_ = nullptr;
    DialogItemImageSize* outputSizeItem_ = nullptr;
};

}  // namespace Dialog

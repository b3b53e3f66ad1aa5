#pragma once

#include <cstdint>
#include <string>

#include "dialog/DialogTemplate.h"

namespace Platform::Ui {
class Window;
}

namespace Dialog {

// The numbered-file writer's settings: whether PNG files keep transparency, and the JPEG quality.
class ImageSaveSettingDialog : public DialogTemplate {
public:
    explicit ImageSaveSettingDialog(const std::wstring& title);

    // Both are read and, on OK, written back. Over the main window for a null owner.
    bool show(std::int32_t& transparent, std::int32_t& quality, Platform::Ui::Window* owner = nullptr);

private:
    std::wstring title_;
};

}  // namespace Dialog

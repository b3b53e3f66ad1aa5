#pragma once

#include <cstdint>

#include "platform/ui/FileDialog.h"

namespace Dialog {

// An extension of the file picker made from a dialog template's controls.
class FileDialogTemplate : public Platform::Ui::FileDialogExtension {
public:
    // Template 146: buttons 1001 and 1002 (caption "Setting"), right-aligned texts 1003 and 1004.
    static constexpr std::int32_t kOutputSettingTemplate = 146;

    explicit FileDialogTemplate(std::int32_t templateId);

    std::int32_t templateId;
};

}  // namespace Dialog

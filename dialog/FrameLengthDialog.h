#pragma once

#include <cstdint>
#include <string>

#include "dialog/DialogTemplate.h"

namespace Dialog {

class DialogItemCheckBox;

// A length or a time point as a number of frames, shown beside the same
// value in seconds at the scene's rate; each box follows the other live.
class FrameLengthDialog final : public DialogTemplate {
public:
    // `frames` is read and, on OK, written; with `stretch` the dialog shows
    // the box to lengthen the objects on the reference frame, ticked.
    bool show(std::int32_t rate, std::int32_t scale, std::int32_t& frames, bool* stretch = nullptr);

    bool onMessage(QWidget* window, const Platform::Ui::DialogMessage& message) override;

    // The conversions of the two boxes; empty for a text without a leading number.
    static std::wstring framesToSeconds(const std::wstring& text, std::int32_t rate, std::int32_t scale);
    static std::wstring secondsToFrames(const std::wstring& text, std::int32_t rate, std::int32_t scale);

private:
    void convert();

    std::int32_t rate_ = 1;
    std::int32_t scale_ = 1;
    DialogItemInteger* frames_ = nullptr;
    DialogItemNumber* seconds_ = nullptr;
    // What the conversion last saw or wrote in each box, so that its own
    // writes do not convert back.
    std::wstring previousFrames_;
    std::wstring previousSeconds_;
};

}  // namespace Dialog

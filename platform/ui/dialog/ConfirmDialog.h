#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Platform::Ui {

class Window;

// One line of a confirmation: a text or a gap, top to bottom.
struct ConfirmItem {
    std::wstring text;
    // A gap of this many dialog units instead of a text.
    int margin = 0;
    bool bold = false;
    // Drawn in a frame, so that a name stands out from the prose around it.
    bool framed = false;
    // The warning icon beside the text.
    bool warningIcon = false;
};

struct ConfirmRequest {
    std::wstring title;
    std::vector<ConfirmItem> items;
    std::wstring confirmText;
    std::wstring cancelText;
    // Null: modal for the whole program.
    Window* owner = nullptr;
};

using ConfirmSink = std::function<bool(const ConfirmRequest&)>;

// A warning dialog ending in a confirm pair instead of OK. True only when the
// confirm button ended it: Return does not confirm, and the close box refuses.
bool showConfirmDialog(const ConfirmRequest& request);

// Replaces where the question goes (tests answer it without a window); empty restores the dialog.
void setConfirmDialogSink(ConfirmSink sink);

}  // namespace Platform::Ui

#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Platform::Ui {

class Window;

enum class MessageBoxIcon { None, Error, Warning, Information, Question };
enum class MessageBoxButtons { Ok, OkCancel, YesNo, YesNoCancel };

// Results keep the numbers the callers compare with.
enum MessageBoxResult : int { kResultOk = 1, kResultCancel = 2, kResultYes = 6, kResultNo = 7 };

struct MessageBoxRequest {
    std::wstring text;
    std::wstring caption;
    MessageBoxIcon icon = MessageBoxIcon::None;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    // The button that Return presses (a result code of one of the box's buttons);
    // unset leaves the toolkit's choice, the first button.
    std::optional<MessageBoxResult> defaultButton;
    // Null: the box has no owner and is modal for the whole program.
    Window* owner = nullptr;
};

using MessageBoxSink = std::function<int(const MessageBoxRequest&)>;

// Every message box of the program passes here.
int showMessageBox(const MessageBoxRequest& request);

// Replaces where boxes go (tests answer them without a window); an empty sink restores the real box.
void setMessageBoxSink(MessageBoxSink sink);

}  // namespace Platform::Ui

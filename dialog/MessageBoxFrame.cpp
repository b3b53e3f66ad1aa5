/*
 * Shows a message box, choosing its owner by whether the window service exists.
 */
#include "dialog/MessageBoxFrame.h"

#include "core/Singleton.h"
#include "window/ModalWindowScope.h"
#include "window/WindowService.h"

namespace Dialog {

int showInBoxFrame(Platform::Ui::MessageBoxRequest request)
{
    auto* windows = System::Singleton<Window::WindowService>::getInstance();
    if (windows == nullptr) {
        request.owner = nullptr;
        return Platform::Ui::showMessageBox(request);
    }
    request.owner = windows->getMainWindow();
    // Lives until the function returns, so the scope covers the whole time the box is open.
    const Window::ModalWindowScope modal;
    return Platform::Ui::showMessageBox(request);
}

}  // namespace Dialog

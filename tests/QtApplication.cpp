#include "QtApplication.h"

#include "platform/ui/GuiApplication.h"

namespace TestSupport {

void ensureQtApplication()
{
    // A file's UiEnvironment may have made it already.
    if (Platform::Ui::GuiApplication::exists()) {
        return;
    }
    static int argc = 1;
    static char name[] = "quelmo2";
    static char* argv[] = {name, nullptr};
    static auto* ui = new Platform::Ui::GuiApplication(argc, argv);
    (void)ui;
}

}  // namespace TestSupport

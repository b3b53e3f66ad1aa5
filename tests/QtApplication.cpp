#include "QtApplication.h"

#include "platform/ui/Application.h"

namespace TestSupport {

void ensureQtApplication()
{
    // A file's UiEnvironment may have made it already.
    if (Platform::Ui::Application::exists()) {
        return;
    }
    static int argc = 1;
    static char name[] = "quelmo2";
    static char* argv[] = {name, nullptr};
    static auto* ui = new Platform::Ui::Application(argc, argv);
    (void)ui;
}

}  // namespace TestSupport

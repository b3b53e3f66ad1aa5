#include "QtApplication.h"

#include "platform/ui/GuiApplication.h"

namespace TestSupport {

void ensureQtApplication()
{
    static int argc = 1;
    static char name[] = "quelmo2";
    static char* argv[] = {name, nullptr};
    static auto* ui = new Platform::Ui::GuiApplication(argc, argv);
    (void)ui;
}

}  // namespace TestSupport

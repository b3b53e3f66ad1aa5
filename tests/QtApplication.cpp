#include "QtApplication.h"

#include "platform/ui/Application.h"

namespace TestSupport {

void ensureQtApplication()
{
    static int argc = 1;
    static char name[] = "quelmo2";
    static char* argv[] = {name, nullptr};
    static auto* ui = new Platform::Ui::Application(argc, argv);
    (void)ui;
}

}  // namespace TestSupport

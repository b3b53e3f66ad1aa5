#include "app/Application.h"
#include "platform/os/Fault.h"
#include "platform/os/Locale.h"
#include "platform/ui/GuiApplication.h"
#include "project/EditService.h"

#include <cstdlib>
#include <cstring>

namespace {

// Whether the user named a toolkit platform, by the environment or by option.
bool platformChosen(int argc, char** argv)
{
    if (const char* chosen = std::getenv("QT_QPA_PLATFORM"); chosen != nullptr && *chosen != '\0') {
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // Wayland clients may neither move the pointer nor read screen pixels, which
    // hidden-cursor drags and the colour picker need; X11 (or XWayland) may.
    if (!platformChosen(argc, argv)) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    Platform::Os::setupLocale();
    Platform::Os::ignoreFileSizeLimitSignal();
    // The toolkit comes first: the settings service reads desktop facts from it.
    Platform::Ui::GuiApplication ui(argc, argv);
    // Read by the start-up handler; the toolkit has taken its own options out.
    Edit::EditService::setCommandLine({argv, argv + argc});
    App::Application application;
    return application.run();
}

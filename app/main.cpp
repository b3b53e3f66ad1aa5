#include "app/Application.h"
#include "platform/os/Fault.h"
#include "platform/os/Locale.h"
#include "platform/ui/GuiApplication.h"

int main(int argc, char** argv)
{
    Platform::Os::setupLocale();
    Platform::Os::ignoreFileSizeLimitSignal();
    // The toolkit comes first: the settings service reads desktop facts from it.
    Platform::Ui::GuiApplication ui(argc, argv);
    App::Application application;
    return application.run();
}

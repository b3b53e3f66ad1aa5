#include "app/Application.h"
#include "platform/os/Fault.h"
#include "platform/os/Locale.h"
#include "platform/ui/GuiApplication.h"
#include "project/EditService.h"

int main(int argc, char** argv)
{
    Platform::Os::setupLocale();
    Platform::Os::ignoreFileSizeLimitSignal();
    // The toolkit comes first: the settings service reads desktop facts from it.
    Platform::Ui::GuiApplication ui(argc, argv);
    // Read by the start-up handler; the toolkit has taken its own options out.
    Edit::EditService::setCommandLine({argv, argv + argc});
    App::Application application;
    return application.run();
}

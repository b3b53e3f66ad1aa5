#include "UiEnvironment.h"

#include "SelectedCases.h"
#include "platform/ui/GuiApplication.h"

namespace TestSupport {

UiEnvironment::UiEnvironment(std::source_location where) : file_(where.file_name()) {}

UiEnvironment::~UiEnvironment() = default;

void UiEnvironment::SetUp()
{
    // Several files of one program may register this; the process has one application.
    if (!runsCaseOf(file_.c_str()) || Platform::Ui::GuiApplication::exists()) {
        return;
    }
    static int argc = 1;
    static char name[] = "qvtest";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<Platform::Ui::GuiApplication>(argc, argv);
}

void UiEnvironment::TearDown() { app_.reset(); }

}  // namespace TestSupport

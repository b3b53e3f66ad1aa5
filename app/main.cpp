#include "app/Application.h"
#include "platform/os/Fault.h"
#include "platform/os/Locale.h"
#include "platform/os/Process.h"
#include "platform/ui/GuiApplication.h"
#include "project/EditService.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What a start holds at its peak, with room to spare: about 46 descriptors, and
// about 2.6 GB of address space with the software renderer on 8 cores, most of it
// the allocator's per-thread reserves. Short of either, the start fails deep in
// the toolkit or the renderer: a hang without a window, a fault, a worker that
// cannot start (whose error box waits for an answer no unattended run gives), or
// the toolkit's image scaling waiting for ever on a pool thread it could not
// start. So the start is refused first, with a line saying why.
constexpr int kStartDescriptors = 64;
constexpr std::uint64_t kStartAddressSpace = std::uint64_t(3) << 30;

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
    const std::string shortOf = Platform::Os::checkStartLimits(kStartDescriptors, kStartAddressSpace);
    if (!shortOf.empty()) {
        std::fprintf(stderr, "quelmo2: %s\n", shortOf.c_str());
        return 1;
    }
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

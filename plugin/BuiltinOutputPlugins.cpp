/*
 * Hands four class names and factories to the output service. A factory makes a fresh shared
 * writer when the service calls it, so nothing is constructed here, and reordering the calls would
 * change the indexes that the writers get.
 */
#include "plugin/AviFileSave.h"
#include "plugin/JpgFileSave.h"
#include "plugin/OutputService.h"
#include "plugin/PngFileSave.h"
#include "plugin/SequentialFileSave.h"

namespace Plugin {

// One line per built-in writer, in menu order; their indexes are 0, 1, 2, 3.
void registerBuiltinOutputPlugins(OutputService& service)
{
    service.registerPlugin("class Plugin::AviFileSave", [] { return std::make_shared<AviFileSave>(); });
    service.registerPlugin("class Plugin::PngFileSave", [] { return std::make_shared<PngFileSave>(); });
    service.registerPlugin("class Plugin::JpgFileSave", [] { return std::make_shared<JpgFileSave>(); });
    service.registerPlugin("class Plugin::SequentialFileSave", [] { return std::make_shared<SequentialFileSave>(); });
}

}  // namespace Plugin

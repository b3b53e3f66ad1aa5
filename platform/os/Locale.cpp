#include "platform/os/Locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

namespace Platform::Os {

void setupLocale()
{
    if (std::setlocale(LC_CTYPE, "") == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        // Wide text, files and the OS boundary are UTF-8 whatever the user's locale says.
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    // Numbers in files and formats keep the point under every user locale.
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace Platform::Os

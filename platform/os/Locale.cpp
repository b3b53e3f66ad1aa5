#include "platform/os/Locale.h"

#include <langinfo.h>
#include <locale.h>

#include <clocale>
#include <cstring>

#include "platform/os/ErrorCode.h"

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

std::string systemMessageIn(std::int32_t hresult, const char* localeName)
{
    const auto code = static_cast<std::uint32_t>(hresult);
    const int error = (code & 0xFFFF0000u) == 0x80070000u ? errnoFromWin32(code & 0xFFFFu) : 0;
    locale_t locale = error != 0 ? newlocale(LC_ALL_MASK, localeName, nullptr) : nullptr;
    if (locale == nullptr) {
        return systemMessage(hresult);
    }
    std::string text = strerror_l(error, locale);
    freelocale(locale);
    return text;
}

}  // namespace Platform::Os

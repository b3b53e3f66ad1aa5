#include "core/TranslateService.h"

namespace Translate {

TranslateService::TranslateService() = default;
TranslateService::~TranslateService() = default;

std::wstring TranslateService::translateMessage(const std::wstring& text)
{
    return text;
}

}  // namespace Translate

#include "core/TranslateService.h"

namespace Translate {

TranslateService::TranslateService() = default;
TranslateService::~TranslateService() = default;

}  // namespace Translate

#include "media/Direct2DService.h"

namespace Media {

Direct2DService::Direct2DService() = default;
Direct2DService::~Direct2DService() = default;

}  // namespace Media

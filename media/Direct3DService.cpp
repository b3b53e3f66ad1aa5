#include "media/Direct3DService.h"

namespace Media {

Direct3DService::Direct3DService() = default;
Direct3DService::~Direct3DService() = default;

}  // namespace Media

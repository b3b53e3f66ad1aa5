#include "media/resource/ResourceService.h"

namespace Resource {

ResourceService::ResourceService() = default;
ResourceService::~ResourceService() = default;

}  // namespace Resource

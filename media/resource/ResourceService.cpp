#include "media/resource/ResourceService.h"

namespace Resource {

ResourceService::ResourceService()
{
    // Render workers stroke with these too; making them now leaves no first request to race.
    strokeStyles.dotStyle.createResource();
    strokeStyles.dashStyle.createResource();
    strokeStyles.roundStyle.createResource();
    strokeStyles.bevelStyle.createResource();
}

ResourceService::~ResourceService() = default;

}  // namespace Resource

#include "media/resource/ResourceService.h"

#include "core/Singleton.h"

namespace Resource {

ResourceService::ResourceService()
    : shuffledRampTexture([](const Platform::Gpu::Device& device) {
          return createNoiseTexture(device, makeShuffledRamp());
      }),
      smoothNoiseTexture([](const Platform::Gpu::Device& device) {
          return createNoiseTexture(device, makeSmoothNoise());
      })
{
    // Render workers stroke with these too; making them now leaves no first request to race.
    strokeStyles.dotStyle.createResource();
    strokeStyles.dashStyle.createResource();
    strokeStyles.roundStyle.createResource();
    strokeStyles.bevelStyle.createResource();
}

ResourceService::~ResourceService() = default;

StrokeStyleResource::StrokeStyleResource() : StrokeStyle(System::Singleton<ResourceService>::getInstance()) {}

FontResource::FontResource()
{
    auto* service = System::Singleton<ResourceService>::getInstance();
    Font = service ? &service->fonts : nullptr;
}

}  // namespace Resource

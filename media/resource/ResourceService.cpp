/*
 * Builds the drawing resources the editor shares and gives drawing classes pointers to them. The
 * service makes its stroke styles first, then the figure outlines, then the lists filled from
 * those. Each small holder class looks the service up once, in its constructor, so a holder built
 * before the service exists gets null and nothing here updates it later.
 */
#include "media/resource/ResourceService.h"

#include "core/Singleton.h"

namespace Resource {

ResourceService::ResourceService()
    : shaderResources(createShaderResources()),
      shuffledRampTexture([] { return createNoiseTexture(makeShuffledRamp()); }),
      smoothNoiseTexture([] { return createNoiseTexture(makeSmoothNoise()); })
{
    // Render workers stroke with these too; making them now leaves no first request to race.
    strokeStyles.dotStyle.createResource();
    strokeStyles.dashStyle.createResource();
    strokeStyles.roundStyle.createResource();
    strokeStyles.bevelStyle.createResource();
    // The outlines must be built before the two fills, which both take them.
    buildFigureOutlines(figureOutlines);
    figures.fill(figureOutlines, strokeStyles.roundStyle.get());
    transitions.fill(figureOutlines);
}

ResourceService::~ResourceService() = default;

StrokeStyleResource::StrokeStyleResource() : StrokeStyle(System::Singleton<ResourceService>::getInstance()) {}

FontResource::FontResource()
{
    auto* service = System::Singleton<ResourceService>::getInstance();
    Font = service ? &service->fonts : nullptr;
}

FigureResource::FigureResource()
{
    auto* service = System::Singleton<ResourceService>::getInstance();
    Figure = service ? &service->figures : nullptr;
}

TransitionResource::TransitionResource()
{
    auto* service = System::Singleton<ResourceService>::getInstance();
    Transition = service ? &service->transitions : nullptr;
}

}  // namespace Resource

#include "render/RenderService.h"

namespace Render {

RenderService::RenderService() = default;
RenderService::~RenderService() = default;

void RenderService::stopPlayer() {}
void RenderService::stopWorkers() {}

}  // namespace Render

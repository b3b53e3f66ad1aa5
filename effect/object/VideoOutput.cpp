/*
 * Supplies only the name, media type and factory of this output; BasicOutput does the rest.
 */
#include "effect/object/VideoOutput.h"

namespace Effect {

VideoOutput::VideoOutput() : BasicOutput(L"標準描画", EffectMedia::Video) {}

VideoOutput::~VideoOutput() = default;

std::shared_ptr<EffectBase> VideoOutput::create()
{
    return std::make_shared<VideoOutput>();
}

}  // namespace Effect

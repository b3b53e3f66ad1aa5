#pragma once

// What a media object shows and sounds of its source at a scene frame, as its input's picture
// and sound operations read it: the source frames its picture time and its sound time fall in,
// by the reader's own rule for times.

#include <cstdint>
#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectHooks.h"
#include "effect/object/InputMovieEffect.h"
#include "plugin/InputFile.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

namespace TestSupport {

struct SourceFrames {
    // -1: a sound input has no picture; a silent frame no sound.
    std::int32_t picture = -1;
    std::int32_t sound = -1;
    bool operator==(const SourceFrames&) const = default;
};

// The frames of the source that the object's input (its first effect) plays at the scene frame.
// The information is read first, as the input's operations do.
inline SourceFrames sourceFramesAt(Edit::Scene& scene, const std::shared_ptr<Edit::Object>& object,
                                   std::int32_t frame, Plugin::InputFile& source)
{
    SourceFrames frames;
    auto* input = object->effects.list.front()->getInputMovieEffect();
    if (input == nullptr || !input->updateMediaInfo()) {
        return frames;
    }
    Render::RenderVideoTargetObject view;
    view.scene = &scene;
    view.object = object;
    view.frame = frame;
    view.time = frame;
    view.sectionTime = object->frame.getSectionTime(frame, frame);
    if (input->infoMedia == Effect::InputStream::Video) {
        frames.picture = source.timeToFrame(input->getVideoTime(view));
    }
    const double heard = input->getAudioTime(view);
    frames.sound = heard >= input->totalTime ? -1 : source.timeToFrame(heard);
    return frames;
}

}  // namespace TestSupport

#pragma once

#include <cstdint>
#include <memory>

#include "render/SectionTime.h"

namespace Edit {
class Object;
class Scene;
}  // namespace Edit
namespace Media {
class AudioBuffer;
struct Volume;
}  // namespace Media

namespace Render {

// What an audio group control gives the sound of its range.
class AudioGroupGain {
public:
    virtual ~AudioGroupGain() = default;
    float leftGain = 1.0f;
    float rightGain = 1.0f;
};

// Least form of the audio path's per-object context: the fields the output
// stages read; the rest come with the audio render section.
class RenderAudioTargetObject {
public:
    Edit::Scene* scene = nullptr;
    std::int32_t layer = 0;
    int frame = 0;
    double time = 0.0;
    std::shared_ptr<Edit::Object> object;
    SectionTime sectionTime;
    // Set by the chain, applied by the output stage.
    float objectGainLeft = 1.0f;
    float objectGainRight = 1.0f;
    // Not owned: the section's block.
    Media::AudioBuffer* mixBlock = nullptr;
    // Empty when the layer is at 100 % and centred.
    std::shared_ptr<Media::Volume> layerVolume;
    // The innermost audio group control, when there is one.
    std::shared_ptr<Edit::Object> group;
};

}  // namespace Render

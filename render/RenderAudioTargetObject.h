#pragma once

#include <cstdint>
#include <memory>
#include <vector>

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
    // The layer of the enclosing audio group control, −1 for none; set by the
    // layer walk as it meets the control.
    std::int32_t parentGroupLayer = -1;
};

// The per-object audio context: the scene, layer, object and time whose sound
// is mixed, the object's chain, the gains and where the block stands. A copy
// goes with every object task.
class RenderAudioTargetObject {
public:
    using Chain = std::vector<std::shared_ptr<Edit::Object>>;

    Edit::Scene* scene = nullptr;
    std::int32_t layer = 0;
    int frame = 0;
    double time = 0.0;
    double timeBeyondFrame = 0.0;
    std::int32_t instanceIndex = 0;
    std::int32_t instanceCount = 1;
    std::int32_t startOffset = 0;
    bool singleObject = false;
    std::shared_ptr<Edit::Object> object;
    SectionTime sectionTime;
    std::shared_ptr<Chain> chain;
    // Set by the chain, applied by the output stage.
    float objectGainLeft = 1.0f;
    float objectGainRight = 1.0f;
    // Not owned: the section's block.
    Media::AudioBuffer* mixBlock = nullptr;
    // Empty when the layer is at 100 % and centred.
    std::shared_ptr<Media::Volume> layerVolume;
    // The innermost audio group control, when there is one.
    std::shared_ptr<Edit::Object> group;
    std::shared_ptr<Edit::Object> timeControl;
    std::int32_t baseFrame = 0;
    // The block's first sample relative to the current object's first sample.
    std::int64_t offsetInObject = 0;
    std::int32_t audioRate = 0;
    // position(frame): the block's first sample in the scene.
    std::int64_t blockStart = 0;
    std::int32_t sampleCount = 0;
    // The keys of the sections open around the object on the walking thread, its own
    // section's among them; one list for all the objects of a section.
    std::shared_ptr<const std::vector<std::int32_t>> openScenes;

    // Recomputes sectionTime for the object at frame and time.
    void updateSectionTime();
    // The object followed by the unbroken run of filter objects below it.
    void buildObjectChain(std::uint8_t media);
    // Appends the enclosing audio group controls that carry filters, innermost first.
    void buildGroupChain();
    // Render thread.
    void preInputAudio();
    // Stops at a block that is empty or holds no samples.
    std::unique_ptr<Media::AudioBuffer> filterAudio(std::unique_ptr<Media::AudioBuffer> block);
    void outputAudio(std::unique_ptr<Media::AudioBuffer> block);
    // The object task on the object thread: input, filters, output.
    void runChain();
    // Whether a section of the scene is open around the object: playing that scene here
    // would play it inside itself.
    bool isInsideScene(std::int32_t sceneId) const;

private:
    template <class Body>
    void forEachMember(Body&& body);
};

}  // namespace Render

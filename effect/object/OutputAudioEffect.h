#pragma once

namespace Media {
class AudioBuffer;
}
namespace Render {
class RenderAudioTargetObject;
}

namespace Effect {

class EffectItemNumber;

// The mixing part of the outputs that play an object's sound.
class OutputAudioEffect {
public:
    virtual ~OutputAudioEffect();

    // Adds the source to the output with the object's, the audio group's and the layer's gains.
    void mixAudio(Render::RenderAudioTargetObject& context, Media::AudioBuffer& output,
                  const Media::AudioBuffer& source);

    // An output's "音量" and "左右" applied, then the source mixed; no source mixes nothing.
    void mixWithVolume(Render::RenderAudioTargetObject& context, Media::AudioBuffer& output,
                       const Media::AudioBuffer* source, const EffectItemNumber& volume,
                       const EffectItemNumber& balance);

    // "音量" and "左右" at the context's time applied to the object gains.
    static void applyVolume(Render::RenderAudioTargetObject& context, const EffectItemNumber& volume,
                            const EffectItemNumber& balance);
    // An item at the context's time; items are evaluated through the video context's common part.
    static double valueAt(const EffectItemNumber& item, const Render::RenderAudioTargetObject& context);
};

}  // namespace Effect

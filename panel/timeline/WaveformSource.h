#pragma once

#include <cstdint>
#include <memory>

namespace Edit {
class Object;
class Scene;
}  // namespace Edit

namespace Media {
class WaveformBuffer;
}

namespace Effect {
class EffectBase;
}

namespace Component {

// The waveform of an object's audio input as the strip reads it: the input's buffer of
// (minimum, maximum) byte pairs and the input's map from a frame to a place in it.
class WaveformSource {
public:
    struct Envelope {
        double high = 128.0;
        double low = 128.0;
    };

    WaveformSource(const Edit::Scene& scene, const std::shared_ptr<Edit::Object>& object);
    ~WaveformSource();

    // Whether the object's input carries audio that a waveform shows.
    static bool carriesAudio(const Edit::Object& object);
    // False while the buffer is still loading or the input has none.
    bool valid() const { return buffer_ != nullptr; }
    // The envelope of one column from the frame to the next column's frame; false when either
    // place lies outside the buffer.
    bool envelope(double frame, double nextFrame, Envelope& result) const;
    // Where the frame lies in the buffer, in pairs.
    double position(double frame) const;
    // The envelope over the places, as the column rule takes it (public for tests).
    static bool envelopeAt(const std::uint8_t* pairs, std::int64_t count, double s0, double s1, Envelope& result);

private:
    const Edit::Scene& scene_;
    std::shared_ptr<Edit::Object> object_;
    Effect::EffectBase* input_ = nullptr;
    std::shared_ptr<Media::WaveformBuffer> buffer_;
};

}  // namespace Component

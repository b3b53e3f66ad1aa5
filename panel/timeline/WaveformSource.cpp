/*
 * Supplies the low and high waveform values for one drawn column of an audio object. The
 * constructor asks the object's first effect for its buffer once, at the object's start frame;
 * envelope then maps the column's two frames to buffer places through position and lets envelopeAt
 * read the pairs between them. A source left without a buffer stays invalid for its lifetime. The
 * scene is held by reference and the input by raw pointer, so both must outlive the source.
 */
#include "panel/timeline/WaveformSource.h"

#include <algorithm>
#include <cmath>

#include "effect/EffectBase.h"
#include "media/WaveformBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

namespace Component {

WaveformSource::WaveformSource(const Edit::Scene& scene, const std::shared_ptr<Edit::Object>& object)
    : scene_(scene), object_(object)
{
    if (!object_ || object_->effects.list.empty() || !carriesAudio(*object_)) {
        return;
    }
    input_ = object_->effects.list.front().get();
    Render::RenderVideoTargetObject context;
    context.scene = const_cast<Edit::Scene*>(&scene_);
    context.object = object_;
    context.frame = object_->frame.start;
    context.time = object_->frame.start;
    context.sectionTime = object_->frame.getSectionTime(object_->frame.start, object_->frame.start);
    try {
        buffer_ = input_->getWaveform(context);
    } catch (const std::exception&) {
        // An input without a waveform shows none.
        buffer_.reset();
    }
    // An empty buffer is dropped so that valid() answers false for it.
    if (buffer_ && buffer_->pairCount <= 0) {
        buffer_.reset();
    }
}

WaveformSource::~WaveformSource() = default;

// An input of VideoAudio media counts only with a second effect that also carries audio and a
// referenced scene index above 0; the size test comes before list[1] is read.
bool WaveformSource::carriesAudio(const Edit::Object& object)
{
    const auto& list = object.effects.list;
    if (list.empty() || list.front()->kind != Effect::EffectKind::Input) {
        return false;
    }
    if (list.front()->media == Effect::EffectMedia::Audio) {
        return true;
    }
    // A scene played with its sound.
    return list.front()->media == Effect::EffectMedia::VideoAudio && list.size() >= 2 &&
           (list[1]->media == Effect::EffectMedia::Audio || list[1]->media == Effect::EffectMedia::VideoAudio) &&
           list.front()->getReferenceSceneIndex() > 0;
}

double WaveformSource::position(double frame) const
{
    // The frame field takes the whole frame and time keeps the fraction: 12.7 gives frame 12 and
    // time 12.7.
    const std::int32_t whole = std::int32_t(std::floor(frame));
    Render::RenderVideoTargetObject context;
    context.scene = const_cast<Edit::Scene*>(&scene_);
    context.object = object_;
    context.frame = whole;
    context.time = frame;
    context.sectionTime = object_->frame.getSectionTime(whole, frame);
    try {
        return input_->getWaveformPosition(context);
    } catch (const std::exception&) {
        // A negative place fails the range test in envelopeAt, so the column is reported as having
        // no envelope.
        return -1.0;
    }
}

bool WaveformSource::envelopeAt(const std::uint8_t* pairs, std::int64_t count, double s0, double s1,
                                Envelope& result)
{
    const auto inside = [count](double s) { return s >= 0.0 && s < double(count); };
    if (!inside(s0) || !inside(s1)) {
        return false;
    }
    const auto low = [pairs](std::int64_t i) { return double(pairs[i * 2]); };
    const auto high = [pairs](std::int64_t i) { return double(pairs[i * 2 + 1]); };
    // A column spanning one pair or more reads at most four pairs, however wide it is: from 10 to
    // 18 it takes 10, 12, 14 and 16. The signed difference lets it run backwards as well.
    if (std::fabs(s1 - s0) >= 1.0) {
        const auto first = std::int64_t(s0);
        double top = high(first);
        double bottom = low(first);
        for (int j = 1; j <= 3; ++j) {
            const double at = s0 + double(std::lround(double(j) * (s1 - s0) / 4.0));
            if (!inside(at)) {
                continue;
            }
            top = std::max(top, high(std::int64_t(at)));
            bottom = std::min(bottom, low(std::int64_t(at)));
        }
        result.high = top;
        result.low = bottom;
        return true;
    }
    // Below one pair per column the values are interpolated: at 5.25, highs of 140 and 160 give
    // 145. The last pair has no successor and is held flat.
    const auto first = std::int64_t(s0);
    const std::int64_t next = std::min(first + 1, count - 1);
    const double fraction = s0 - double(first);
    result.high = high(first) + (high(next) - high(first)) * fraction;
    result.low = low(first) + (low(next) - low(first)) * fraction;
    return true;
}

bool WaveformSource::envelope(double frame, double nextFrame, Envelope& result) const
{
    if (!buffer_) {
        return false;
    }
    return envelopeAt(buffer_->data.data, buffer_->pairCount, position(frame), position(nextFrame), result);
}

}  // namespace Component

#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Cache {
class AudioCache;
class ImageCache;
class ModelCache;
class VramCache;
class WaveformCache;
}  // namespace Cache
namespace Media {
class AudioBuffer;
class WaveformBuffer;
}  // namespace Media
namespace Render {
class RenderAudioTargetObject;
class RenderVideoTargetObject;
}  // namespace Render

namespace Effect {

class EffectItemInteger;
class InputMovieEffect;
struct EffectEvent;

// How the media file inputs reach the media caches: through the cache
// service; each answers null while the service or the cache is missing.
namespace MediaInputFetch {

Cache::ImageCache* imageCache();
Cache::ModelCache* modelCache();
Cache::AudioCache* audioCache();
Cache::VramCache* vramCache();
Cache::WaveformCache* waveformCache();

// The track played: min(trackCount - 1, the item) when the source has more than one track, else 0.
std::int32_t playedTrack(const InputMovieEffect& input, const EffectItemInteger* track);

// The audio cache's read of an audio frame: the frame's samples at the scene's
// rate, from getAudioTime - getSpeedOffset at getSpeedFactor. Nothing when the
// sound time lies outside the range.
std::unique_ptr<Media::AudioBuffer> readAudio(InputMovieEffect& input, const std::wstring& path,
                                              std::int32_t track, const Render::RenderAudioTargetObject& context);
void preLoadAudio(InputMovieEffect& input, const std::wstring& path, std::int32_t track,
                  const Render::RenderAudioTargetObject& context);
// The same for the sound of a picture frame.
std::unique_ptr<Media::AudioBuffer> readAudio(InputMovieEffect& input, const std::wstring& path,
                                              std::int32_t track, const Render::RenderVideoTargetObject& view);
void preLoadAudio(InputMovieEffect& input, const std::wstring& path, std::int32_t track,
                  const Render::RenderVideoTargetObject& view);

// Marks the rows for rebuilding and the tool panels for refreshing.
void markRowsChanged(EffectEvent& event);

}  // namespace MediaInputFetch

}  // namespace Effect

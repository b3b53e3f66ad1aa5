#pragma once

#include <cstdint>
#include <memory>

namespace Media {
class ImageBuffer;
struct RawAudioBuffer;
}  // namespace Media

namespace Render {
class RenderAudioWorker;
class RenderVideoWorker;
}  // namespace Render

namespace Plugin {

// A frame of the file output as a one-off render (key 5, which cancels nothing queued), at the
// output size in the format; empty when the render delivered nothing. Returns once the workers
// are idle, by which time the callback has run.
std::shared_ptr<Media::ImageBuffer> renderOutputFrame(Render::RenderVideoWorker& worker, std::int32_t sceneIndex,
                                                      std::int32_t frame, std::int32_t width, std::int32_t height,
                                                      std::uint32_t format, bool straightAlpha);
// A frame's audio block in the format tag (1 PCM 16-bit, 3 float), stereo; empty on failure.
std::shared_ptr<Media::RawAudioBuffer> renderOutputAudio(Render::RenderAudioWorker& worker, std::int32_t sceneIndex,
                                                         std::int32_t frame, std::uint32_t formatTag);

}  // namespace Plugin

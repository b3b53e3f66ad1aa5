#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Edit {
class Project;
}

namespace Media {
class ImageBuffer;
class AudioBlockBuffer;
}  // namespace Media

namespace Cache {

class AudioCache;

// What a scene name ("*" + id) stands for in the caches.
struct SceneMediaInfo {
    std::int32_t rate = 0;
    std::int32_t scale = 1;
    std::int32_t lastFrame = 0;
    std::int32_t audioRate = 0;
};

// The services the caches reach outside their layer; the application fills
// them, tests put fakes in.
struct MediaCacheHooks {
    // The input service's file reads: the frame of a time (-1: no video), the
    // audio rate and sample count (false: no audio), a frame, a one-second block.
    std::function<std::int32_t(const std::wstring& name, double time)> timeToFrame;
    std::function<bool(const std::wstring& name, std::int32_t& sampleRate, std::int64_t& sampleCount)> getAudioInfo;
    std::function<std::shared_ptr<Media::ImageBuffer>(const std::wstring& name, std::int32_t frame)> readVideo;
    std::function<std::shared_ptr<Media::AudioBlockBuffer>(const std::wstring& name, std::int32_t block)> readAudio;
    // The input service's name for a track of a file.
    std::function<std::wstring(const std::wstring& path, std::int32_t track)> makeTrackName;
    // False when the scene of a "*" name does not exist.
    std::function<bool(const std::wstring& name, SceneMediaInfo& info)> findScene;
    // Renders a frame of a scene; may deliver nothing or raise.
    std::function<std::shared_ptr<Media::ImageBuffer>(const std::wstring& name, std::int32_t frame)> renderSceneFrame;
    // Builds a one-second block of scene audio and hands it to the callback,
    // which may not be called at all.
    std::function<void(const std::wstring& name, std::int32_t block,
                       const std::function<void(std::shared_ptr<Media::AudioBlockBuffer>)>& done)>
        createSceneAudioBlock;
    // The audio cache that the waveform build reads through.
    std::function<AudioCache*()> getAudioCache;
    std::function<bool()> isPlaying;
    std::function<bool()> isOutputRunning;
    // WM_USER with the given parameter to the main window.
    std::function<void(std::intptr_t parameter)> postMainWindowCommand;
    // Empties the input service's open-file cache.
    std::function<void()> clearInputFiles;
    // The scene the scene preview shows; none while that panel is hidden.
    std::function<std::optional<std::int32_t>()> scenePreviewScene;
};

MediaCacheHooks& mediaCacheHooks();

// The cache name of a scene: "*" and the decimal id, with a further "*" while a file
// output runs, so that the output's renders of a scene never replace the preview's. Inside
// a render task, as the task's mark says.
std::wstring MakeSceneFileName(std::int32_t sceneId);

// Whether the scene names of a render task carry the output's "*", fixed for the task as it
// found the output at its start: the task's preparation on its render thread and its drawing
// on the object thread then name the same cache entries, also when an output starts or ends
// in between (the drawing looked up a name the preparation never stored, and drew nothing).
class SceneNameMark {
public:
    // Fixes the calling thread's mark until the scope ends; none leaves the thread as it is.
    explicit SceneNameMark(std::optional<bool> marked);
    ~SceneNameMark();
    SceneNameMark(const SceneNameMark&) = delete;
    SceneNameMark& operator=(const SceneNameMark&) = delete;

    // The mark fixed on the calling thread; none outside a render task.
    static std::optional<bool> current();
    // The mark of a task starting now: whether a file output runs.
    static bool now();

private:
    std::optional<bool> saved_;
};

// What the project's scene of a "*" name stands for; false when the name
// names no scene of the project.
bool findSceneMediaInfo(const Edit::Project& project, const std::wstring& name, SceneMediaInfo& info);

}  // namespace Cache

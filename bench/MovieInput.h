#pragma once

// The program's link between the movie effects, the media caches and the input service, for
// benchmarks that read a movie file as the editor does.

#include <cstdint>
#include <optional>
#include <string>

#include "effect/EffectHooks.h"
#include "plugin/InputFile.h"
#include "plugin/InputFileInfo.h"
#include "plugin/InputService.h"
#include "render/MediaCacheHooks.h"

namespace Bench {

inline void fillInputHooks(Plugin::InputService& input)
{
    auto& effect = Effect::effectHooks();
    effect.getInputFile = [&input](const std::wstring& path, int stream) -> std::optional<Effect::InputFileInfo> {
        const auto file = input.getInputFile(path, stream);
        if (!file) {
            return std::nullopt;
        }
        return Plugin::describeInputFile(*file);
    };
    auto& cache = Cache::mediaCacheHooks();
    cache.makeTrackName = [](const std::wstring& path, std::int32_t track) {
        return Plugin::InputService::MakeMultiTrackFileName(path, track);
    };
    cache.timeToFrame = [&input](const std::wstring& name, double time) {
        const auto file = input.getInputFile(name, Plugin::InputService::Video);
        return file ? file->timeToFrame(time) : -1;
    };
}

}  // namespace Bench

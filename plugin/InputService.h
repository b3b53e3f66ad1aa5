#pragma once

#include <optional>
#include <string>

#include "effect/EffectHooks.h"

namespace Plugin {

// Stand-in: no input reader or plug-in is loaded yet. Start-up creates and releases it in its place.
class InputService {
public:
    InputService();
    ~InputService();
    InputService(const InputService&) = delete;
    InputService& operator=(const InputService&) = delete;

    // Stand-in: there are no readers whose extensions could be mapped yet.
    void updateExtTypeList();
    // Whether a reader of the stream kind takes the lower-case extension: none does yet.
    bool hasExtension(const std::wstring& extension, int stream) const;
    // The opened file's streams; without readers no file opens.
    std::optional<Effect::InputFileInfo> getInputFile(const std::wstring& path, int stream) const;
};

}  // namespace Plugin

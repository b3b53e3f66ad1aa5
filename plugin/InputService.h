#pragma once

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
};

}  // namespace Plugin

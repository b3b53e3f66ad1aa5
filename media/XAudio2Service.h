#pragma once

namespace Media {

// Stand-in: no audio output exists yet. Start-up creates and releases it in its place.
class XAudio2Service {
public:
    XAudio2Service();
    ~XAudio2Service();
    XAudio2Service(const XAudio2Service&) = delete;
    XAudio2Service& operator=(const XAudio2Service&) = delete;
};

}  // namespace Media

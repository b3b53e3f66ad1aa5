#pragma once

#include <memory>
#include <mutex>

#include "core/AlignedBuffer.h"
#include "media/ImageCapture.h"
#include "render/AnchorList.h"
#include "render/MoviePlayer.h"

namespace Component {

// Where a preview's render callbacks leave their results for the interface thread, each
// part under its own mutex. Shared with queued render requests, so a callback that runs
// after a rebuild of the panel writes into memory that still exists.
struct FrameHandoff {
    Media::ImageCapture capture;

    std::mutex anchorsMutex;
    Anchor::AnchorList anchors;
    // Replaced since the preview control last took them.
    bool anchorsFresh = false;

    std::mutex levelMutex;
    Render::MoviePlayer::LevelRecord level;
    // Interleaved stereo floats the next audio notice plays once; null when none waits.
    std::unique_ptr<System::AlignedBuffer> scrub;
};

}  // namespace Component

#pragma once

namespace Render {

// Least form of the audio path's per-object context: its fields come with the audio render section.
class RenderAudioTargetObject {
public:
    int frame = 0;
};

}  // namespace Render

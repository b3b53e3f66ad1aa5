#pragma once

#include "effect/object/BasicOutput.h"

namespace Effect {

// "標準描画": draws an object's picture into the frame.
class VideoOutput final : public BasicOutput {
public:
    VideoOutput();
    ~VideoOutput() override;

    std::shared_ptr<EffectBase> create() override;
};

}  // namespace Effect

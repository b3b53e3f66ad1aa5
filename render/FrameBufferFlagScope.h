#pragma once

#include "render/RenderVideoTargetObject.h"

namespace Render {

// Sets the context's frame-buffer flag for a scope and puts it back, also when a filter raises.
class FrameBufferFlagScope {
public:
    FrameBufferFlagScope(RenderVideoTargetObject& context, bool value) : context_(context), saved_(context.frameBuffer)
    {
        context.frameBuffer = value;
    }
    ~FrameBufferFlagScope() { context_.frameBuffer = saved_; }
    FrameBufferFlagScope(const FrameBufferFlagScope&) = delete;
    FrameBufferFlagScope& operator=(const FrameBufferFlagScope&) = delete;

private:
    RenderVideoTargetObject& context_;
    bool saved_;
};

}  // namespace Render

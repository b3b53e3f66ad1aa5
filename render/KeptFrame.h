#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Edit {
class Scene;
}
namespace Media {
class RenderBuffer;
}

namespace Render {

class RenderVideoTargetObject;

// The frame after a filter object, kept in the VRAM cache from frame to frame while everything
// drawn before it is provably the same: the earlier draws and the filter object's filters then
// run again only when one of them changes. A key is the sequence of everything the frame is
// made of up to the filter object, written on the render thread while the layers are walked.
namespace KeptFrame {

// Whether a frame drawn into frame can be kept at all; starts its key when it can.
bool describeFrame(const Edit::Scene& scene, const Media::RenderBuffer& frame, std::string& key);

// Appends what the draw of the context's object puts into frame, with the path of the stored
// picture it starts from; false when the draw can change while that stays the same (anything but
// a still image under the standard drawing, run through filters that compute from their items,
// with no camera, group, composite or clipping). Needs the chain built; calls no effect.
bool describeDraw(RenderVideoTargetObject& context, const Media::RenderBuffer& frame, std::string& key,
                  std::wstring& path);

// The same for a filter object over frame: its filters and their items; false for any other
// control, or when a filter can change while its items stay the same. Builds the chain.
bool describeFilterObject(RenderVideoTargetObject& context, const Media::RenderBuffer& frame, std::string& key);

// The owner under which the frame after the context's filter object is kept.
std::uint64_t ownerOf(const RenderVideoTargetObject& context);

// The draws and controls that make one frame up to a filter object, run on the object thread in
// order: restore, then each step, then keep. Either the kept frame is taken or every step runs.
class Run {
public:
    // paths: the stored picture of each draw among the steps, in order.
    Run(std::uint64_t owner, std::string key, std::vector<std::wstring> paths);

    // Copies the kept frame into frame when it was kept under the same key and every draw would
    // take the very picture it took then; the steps then do nothing.
    bool restore(Media::RenderBuffer& frame);
    // A draw or a control of the frame, unless the frame was restored.
    void step(const std::function<void()>& task, bool draw);
    // Keeps the frame once every step ran whole, each draw from a stored picture.
    void keep(Media::RenderBuffer& frame);

private:
    const std::uint64_t owner_;
    const std::string key_;
    const std::vector<std::wstring> paths_;
    std::vector<std::shared_ptr<const void>> sources_;
    bool restored_ = false;
    bool broken_ = false;
};

// Drops every kept frame: an edit may have made the projects' objects others.
void forget();

// Frames taken from the VRAM cache instead of drawn, in this process.
std::uint64_t reuseCount();

}  // namespace KeptFrame

}  // namespace Render

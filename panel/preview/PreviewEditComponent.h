#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "core/EventService.h"
#include "media/ImageCapture.h"
#include "render/AnchorList.h"
#include "render/RenderService.h"
#include "window/WindowClient.h"

namespace Platform::Draw {
class Bitmap;
}

namespace Edit {
class EditService;
}

namespace Component {

// The main preview: the frame of the current scene at the frame cursor, and a
// context menu that copies that frame to the clipboard.
class PreviewEditComponent : public Window::WindowClientRenderTarget,
                             public Event::EventInstance,
                             public Render::RenderInstance {
public:
    // Where the frame callback leaves its results. Shared with queued render
    // requests, so a callback that runs after a rebuild of the panel writes
    // into memory that still exists.
    struct FrameHandoff {
        Media::ImageCapture capture;
        std::mutex anchorsMutex;
        Anchor::AnchorList anchors;
        bool anchorsFresh = false;
    };

    PreviewEditComponent();
    ~PreviewEditComponent() override;
    PreviewEditComponent(const PreviewEditComponent&) = delete;
    PreviewEditComponent& operator=(const PreviewEditComponent&) = delete;

    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void procPaint() override;
    void setVisible(bool visible) override;
    void recreateClient(bool visible) override;

    // Asks for the still frame of the current scene at that frame.
    void requestFrame(std::int32_t frame, bool withScrub);

    // The frame on show, null before the first one arrives.
    const Platform::Draw::Bitmap* getFrameBitmap() const { return frameBitmap_.get(); }
    // Where the frame is drawn, in panel pixels: fitted and centred; empty without a frame.
    struct FrameRect {
        float left = 0;
        float top = 0;
        float right = 0;
        float bottom = 0;
    };
    FrameRect getFrameRect() const;

    const std::shared_ptr<FrameHandoff> handoff;

    // Renders the cursor frame once more and puts it on the clipboard; with the
    // frame's alpha kept or ignored. Also the Edit menu's two clipboard items.
    void copyFrameToClipboard(bool keepAlpha);

private:
    void onFrameShown(int type, int frame);
    // During playback: the frame the player presents now.
    void showPlayingFrame();

    Edit::EditService& edit_;
    std::unique_ptr<Platform::Draw::Bitmap> frameBitmap_;
    // The handles of the frame on show; nothing draws them yet.
    Anchor::AnchorList shownAnchors_;
};

}  // namespace Component

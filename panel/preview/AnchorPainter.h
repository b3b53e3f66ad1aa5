#pragma once

#include <cstdint>
#include <vector>

#include "media/resource/ResourceService.h"
#include "platform/draw/DrawTypes.h"
#include "render/AnchorList.h"

namespace Platform::Draw {
class Bitmap;
class Brush;
class StrokeStyle;
}  // namespace Platform::Draw

namespace Resource {
class StyleImageSet;
}

namespace Window {
class WindowControlRenderTarget;
}

namespace Component {

// What the drawing reads of the editor besides the handles themselves.
struct AnchorPaintState {
    // From the services that exist now: the property panel's shown section and view mode,
    // "MouseHoverHideOtherAnchor" and the current scene's selection.
    static AnchorPaintState current();
    bool isSelected(const Edit::Object* object) const;

    // The section the property panel shows; -1 when it shows none.
    std::int32_t sectionIndex = -1;
    std::int32_t sectionViewMode = 0;
    bool hideOtherAnchors = false;
    std::vector<const Edit::Object*> selected;
};

// Draws a frame's handles over the frame on a preview canvas.
class AnchorPainter : public Resource::StrokeStyleResource {
public:
    explicit AnchorPainter(Window::WindowControlRenderTarget& canvas);

    // The picture of a button state (0-4); raises "invalid anchor image" for any other.
    static const Platform::Draw::Bitmap* getImageBitmap(Resource::StyleImageSet& images, std::int32_t state);

    // Draws the handles where their last layout placed them (AnchorList::layout, the placement
    // picking uses too), in kind order, then the hovered one (an item of the list, or null)
    // once more, emphasised. Items the layout could not place are left out.
    void draw(const Anchor::AnchorList& list, const Anchor::AnchorItem* hovered, const AnchorPaintState& state);

private:
    struct Pen {
        const Platform::Draw::Brush* colour;
        float width;
        const Platform::Draw::StrokeStyle* dash;
    };

    void drawItem(const Anchor::AnchorItem& item, const Pen& pen, bool emphasised);
    void drawRings(const Anchor::AnchorItem& item);
    const Platform::Draw::Brush* kindColour(const Anchor::AnchorItem& item, const AnchorPaintState& state);
    const Platform::Draw::Brush* hoverColour(const Anchor::AnchorItem& item, const AnchorPaintState& state);

    void line(Platform::Draw::PointF a, Platform::Draw::PointF b, const Platform::Draw::Brush& brush, float width,
              const Platform::Draw::StrokeStyle* style);
    void circle(Platform::Draw::PointF centre, float radius, const Platform::Draw::Brush& brush, float width,
                const Platform::Draw::StrokeStyle* style);
    void disc(Platform::Draw::PointF centre, float radius, const Platform::Draw::Brush& brush);
    void polygon(const std::vector<Platform::Draw::PointF>& points, const Platform::Draw::Brush& brush, float width,
                 const Platform::Draw::StrokeStyle* style);
    Platform::Draw::PointF onSurface(Platform::Draw::PointF point) const;

    Window::WindowControlRenderTarget& canvas_;
};

}  // namespace Component

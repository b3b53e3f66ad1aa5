/*
 * Paints a button as body, then icon, then frame, each over the one before. Two helpers pick the
 * body and icon brushes from the frame, the owner's brushes and the hover and drag state.
 */
#include "window/widget/IconButtonControl.h"

namespace Control {

ButtonControl::Brush* IconButtonControl::getBackground()
{
    if (!framed && iconBrush == nullptr) {
        return backgroundBrush;
    }
    // The resting background gives way to the body brush on hover or drag; a framed button without
    // iconBrush uses the body brush throughout.
    if (backgroundBrush != nullptr && iconBrush != nullptr && !hovered && !dragging) {
        return backgroundBrush;
    }
    return &getBodyBrush();
}

ButtonControl::Brush& IconButtonControl::getIconColor()
{
    if (iconBrush != nullptr) {
        return *iconBrush;
    }
    if (framed) {
        return enabled ? brushes->text : brushes->textDisable;
    }
    return getBodyBrush();
}

void IconButtonControl::procPaint()
{
    if (!canPaint()) {
        return;
    }
    const PaintScope paint(*this);
    if (Brush* background = getBackground()) {
        fillBody(*background);
    }
    if (icon != nullptr) {
        drawIcon(icon, 0.0f, 0.0f, static_cast<float>(fullRect.width), static_cast<float>(fullRect.height),
                 getIconColor().createResource());
    }
    if (framed) {
        drawFrame();
    }
}

}  // namespace Control

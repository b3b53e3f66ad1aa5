#pragma once

// Internal to the platform layer: lets the drawing layer paint a layout.

#include "platform/text/QtTextLayout.h"

#include <QPainter>
#include <QPointF>

namespace Platform::Text {

// Paints the layout with the painter's pen, its top-left at the origin.
void drawTextLayout(QPainter& painter, const QtTextLayout& layout, const QPointF& origin);

}  // namespace Platform::Text

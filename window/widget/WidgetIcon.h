#pragma once

#include "media/RenderTarget.h"

namespace Control {

// The icon figures the widgets share.
// A cross: the close buttons of title headers and strips and the clear square of text fields.
const Media::Icon& getCloseIcon();
// Three bars: the menu button of title headers.
const Media::Icon& getMenuIcon();

}  // namespace Control

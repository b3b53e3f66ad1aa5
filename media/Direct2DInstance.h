#pragma once

namespace Media {

class Direct2DService;

// Reaches the drawing service; filled from the singleton when the owner is built.
class Direct2DInstance {
public:
    Direct2DInstance();
    Direct2DService* Direct2D;
};

}  // namespace Media

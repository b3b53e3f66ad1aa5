#pragma once

#include "media/resource/StrokeStyleList.h"

namespace Resource {

// The drawing resources the whole editor shares.
class ResourceService {
public:
    ResourceService();
    ~ResourceService();
    ResourceService(const ResourceService&) = delete;
    ResourceService& operator=(const ResourceService&) = delete;

    StrokeStyleList strokeStyles;
};

}  // namespace Resource

#include "media/ImageService.h"

namespace Media {

ImageService::ImageService() = default;
ImageService::~ImageService() = default;

}  // namespace Media

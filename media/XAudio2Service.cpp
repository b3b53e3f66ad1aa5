#include "media/XAudio2Service.h"

namespace Media {

XAudio2Service::XAudio2Service() = default;
XAudio2Service::~XAudio2Service() = default;

}  // namespace Media

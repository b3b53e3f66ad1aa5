#include "media/ConstantBufferCommon.h"

#include "core/Exception.h"
#include "media/Direct3DService.h"

namespace Media {

void ConstantBufferCommon::create(std::shared_ptr<Platform::Gpu::Buffer>& slot, const void* initial,
                                  std::uint32_t size)
{
    slot.reset();
    const auto hr = Direct3DService::Get().device->createBuffer(size, initial, slot);
    if (hr < 0) {
        throw System::makeHResultException("Direct3DService::Get().device->createBuffer",
                                           "Media::ConstantBufferCommon::create", hr);
    }
}

}  // namespace Media

/*
 * Creates a buffer on the shared device for a slot owned by the caller, releasing the slot's old
 * buffer before requesting the new one.
 */
#include "media/ConstantBufferCommon.h"

#include "core/Exception.h"
#include "media/Direct3DService.h"

namespace Media {

void ConstantBufferCommon::create(std::shared_ptr<Platform::Gpu::Buffer>& slot, const void* initial,
                                  std::uint32_t size)
{
    slot.reset();
    const auto hr = Direct3DService::Get().device->createBuffer(size, initial, slot);
    System::checkHResult(hr, "Direct3DService::Get().device->createBuffer", "Media::ConstantBufferCommon::create");
}

}  // namespace Media

#pragma once

#include "platform/draw/Surface.h"

#include <memory>
#include <mutex>

namespace Platform::Gpu {
class Context;
class Device;
class StagingTexture;
class Texture;
}  // namespace Platform::Gpu

namespace Platform::Draw {

// The lock every drawing into a GPU texture holds from opening to closing.
// Taken before any GPU context scope, never inside one.
std::recursive_mutex& factoryLock();

// Draws into a GPU texture through a premultiplied CPU image of its format:
// opening reads the texture in, closing uploads the image.
class TextureTarget final : public Surface {
public:
    // Formats 10, 11, 28, 87 and 65; others give kInvalidArgument. The image is kept from
    // one opening to the next: it is read back only when the texture was written since,
    // and only the pixels drawn are uploaded.
    static Os::HResult create(const Gpu::Device& device, Gpu::Context& context, std::shared_ptr<Gpu::Texture> texture,
                              std::unique_ptr<TextureTarget>& target);
    ~TextureTarget() override;

    // The texture was just cleared to this premultiplied colour: the next opening fills instead of reading.
    void setCleared(const float color[4]);
    // Result of the last upload.
    Os::HResult getUploadResult() const { return uploadResult_; }

private:
    TextureTarget(const Gpu::Device& device, Gpu::Context& context, std::shared_ptr<Gpu::Texture> texture);
    void prepareImage() override;
    void imageFinished() override;

    struct Image;
    const Gpu::Device* device_;
    Gpu::Context* context_;
    std::shared_ptr<Gpu::Texture> texture_;
    std::unique_ptr<Image> image_;
    // Kept from one opening to the next.
    std::shared_ptr<Gpu::StagingTexture> staging_;
    bool cleared_ = false;
    float clearColor_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The texture's write count when the clear was announced.
    std::uint64_t clearedAt_ = 0;
    // The image holds the texture's texels while its write count stands at syncedAt_.
    bool synced_ = false;
    std::uint64_t syncedAt_ = 0;
    Os::HResult uploadResult_ = Os::kOk;
};

}  // namespace Platform::Draw

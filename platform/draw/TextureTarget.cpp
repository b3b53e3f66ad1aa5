#include "platform/draw/TextureTarget.h"

#include "platform/draw/QtAccess.h"
#include "platform/draw/SurfaceImpl.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"

#include <cstring>

namespace Platform::Draw {

std::recursive_mutex& factoryLock()
{
    static std::recursive_mutex lock;
    return lock;
}

struct TextureTarget::Image {
    QImage image;
};

Os::HResult TextureTarget::create(const Gpu::Device& device, Gpu::Context& context,
                                  std::shared_ptr<Gpu::Texture> texture, std::unique_ptr<TextureTarget>& target)
{
    target.reset();
    QImage::Format format = QImage::Format_Invalid;
    if (!texture || texture->desc().sampleCount != 1 || !imageFormatOf(texture->desc().format, format)) {
        return Os::kInvalidArgument;
    }
    target.reset(new TextureTarget(device, context, std::move(texture)));
    return Os::kOk;
}

TextureTarget::TextureTarget(const Gpu::Device& device, Gpu::Context& context, std::shared_ptr<Gpu::Texture> texture)
    : device_(&device), context_(&context), texture_(std::move(texture)), image_(std::make_unique<Image>())
{
    QImage::Format format = QImage::Format_Invalid;
    imageFormatOf(texture_->desc().format, format);
    image_->image = QImage(static_cast<int>(texture_->desc().width), static_cast<int>(texture_->desc().height), format);
    setStandardDpi(image_->image);
    impl().image = &image_->image;
}

TextureTarget::~TextureTarget()
{
    if (isDrawing()) {
        endDraw();
    }
    impl().image = nullptr;
}

void TextureTarget::setCleared(const float color[4])
{
    cleared_ = true;
    std::memcpy(clearColor_, color, sizeof(clearColor_));
}

void TextureTarget::prepareImage()
{
    QImage& image = image_->image;
    if (cleared_) {
        cleared_ = false;
        QColor colour;
        colour.setRgbF(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
        // The clear colour is premultiplied already.
        if (clearColor_[3] > 0.0f) {
            colour.setRgbF(clearColor_[0] / clearColor_[3], clearColor_[1] / clearColor_[3],
                           clearColor_[2] / clearColor_[3], clearColor_[3]);
        }
        image.fill(colour);
        return;
    }
    if (!staging_) {
        Gpu::TextureDesc stagingDesc = texture_->desc();
        stagingDesc.bindFlags = 0;
        if (device_->createStagingTexture(stagingDesc, staging_) < 0) {
            staging_.reset();
        }
    }
    const std::shared_ptr<Gpu::StagingTexture>& staging = staging_;
    Gpu::MappedSubresource mapped;
    if (!staging || context_->copyResource(staging, texture_) < 0 || context_->map(staging, mapped) < 0) {
        image.fill(Qt::transparent);
        return;
    }
    const auto* from = static_cast<const std::uint8_t*>(mapped.data);
    const std::size_t rowBytes = std::min<std::size_t>(image.bytesPerLine(), mapped.rowPitch);
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(image.scanLine(y), from + static_cast<std::size_t>(y) * mapped.rowPitch, rowBytes);
    }
    context_->unmap(staging);
}

void TextureTarget::imageFinished()
{
    const QImage& image = image_->image;
    Gpu::TextureDesc desc = texture_->desc();
    desc.bindFlags = Gpu::kBindShaderResource;
    const Gpu::SubresourceData data{image.constBits(), static_cast<std::uint32_t>(image.bytesPerLine()),
                                    static_cast<std::uint32_t>(image.sizeInBytes())};
    std::shared_ptr<Gpu::Texture> upload;
    uploadResult_ = device_->createTexture2D(desc, &data, upload);
    if (uploadResult_ >= 0) {
        uploadResult_ = context_->copySubresourceRegion(texture_, 0, 0, upload, nullptr);
    }
}

}  // namespace Platform::Draw

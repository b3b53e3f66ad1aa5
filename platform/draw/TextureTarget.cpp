/*
 * Keeps a CPU image in step with a GPU texture so that a painter can draw on it. An opening fills
 * the image if a clear was the texture's last write, keeps it if it still matches, and otherwise
 * reads the texture back through a staging copy. Closing uploads the rectangle marked as drawn.
 * The texture's write count links the two: a count that differs from the stored one makes the next
 * opening read again.
 */
#include "platform/draw/TextureTarget.h"

#include "platform/draw/QtAccess.h"
#include "platform/draw/SurfaceImpl.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/ContextScope.h"
#include "platform/gpu/Device.h"

#include <algorithm>
#include <cstring>

namespace Platform::Draw {

std::recursive_mutex& factoryLock()
{
    static std::recursive_mutex lock;
    return lock;
}

struct TextureTarget::Image {
    QImage image;
    // The image is transparent outside this rectangle, while blankKnown holds.
    bool blankKnown = false;
    // Null right after a wipe, then grown by each closing's drawn rectangle.
    QRect blank;
};

namespace {

// Transparent is all-zero bits in every format the target takes.
void textureClearRows(QImage& image, const QRect& rect)
{
    // A null rectangle, as when nothing was drawn since the last wipe, ends here.
    const QRect area = rect & image.rect();
    if (area.isEmpty()) {
        return;
    }
    const int bytes = image.depth() / 8;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        std::memset(image.scanLine(y) + static_cast<std::size_t>(area.left()) * bytes, 0,
                    static_cast<std::size_t>(area.width()) * bytes);
    }
}

}  // namespace

// Checks what the constructor takes for granted: a texture that exists and a format with an image
// counterpart. The old target is destroyed first, even when the arguments are then refused.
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

// The new image's pixels are uninitialised; synced_ starts false, so the first opening fills or
// reads them.
TextureTarget::TextureTarget(const Gpu::Device& device, Gpu::Context& context, std::shared_ptr<Gpu::Texture> texture)
    : device_(&device), context_(&context), texture_(std::move(texture)), image_(std::make_unique<Image>())
{
    QImage::Format format = QImage::Format_Invalid;
    imageFormatOf(texture_->desc().format, format);
    image_->image = QImage(static_cast<int>(texture_->desc().width), static_cast<int>(texture_->desc().height), format);
    setStandardDpi(image_->image);
    impl().image = &image_->image;
}

// An open draw must end here, while imageFinished still resolves to this class and image_ is
// alive; the base destructor runs too late for both.
TextureTarget::~TextureTarget()
{
    if (isDrawing()) {
        endDraw();
    }
    impl().image = nullptr;
}

// Call it after the clear, as the count stored must already include that write.
void TextureTarget::setCleared(const float color[4])
{
    cleared_ = true;
    clearedAt_ = texture_->writeCount();
    std::memcpy(clearColor_, color, sizeof(clearColor_));
}

void TextureTarget::prepareImage()
{
    QImage& image = image_->image;
    Gpu::ContextScope scope(*device_);
    const std::uint64_t writes = texture_->writeCount();
    // A clear followed by other writes no longer tells what the texture holds.
    const bool cleared = cleared_ && clearedAt_ == writes;
    // The announcement serves one opening, whether or not it still held.
    cleared_ = false;
    if (cleared) {
        const bool transparent = clearColor_[0] == 0.0f && clearColor_[1] == 0.0f && clearColor_[2] == 0.0f
                                 && clearColor_[3] == 0.0f;
        if (transparent) {
            // Only the last drawings need wiping from the image.
            if (image_->blankKnown) {
                textureClearRows(image, image_->blank);
            } else {
                image.fill(Qt::transparent);
            }
            image_->blankKnown = true;
            image_->blank = QRect();
            // All of it goes up, as the clear's word is all that tells the texture's texels.
            synced_ = false;
            impl().markAllDrawn();
            return;
        }
        QColor colour;
        colour.setRgbF(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
        // The clear colour is premultiplied already.
        if (clearColor_[3] > 0.0f) {
            // QColor takes straight components, so alpha is divided out: 0.25 at alpha 0.5 becomes
            // 0.5.
            colour.setRgbF(clearColor_[0] / clearColor_[3], clearColor_[1] / clearColor_[3],
                           clearColor_[2] / clearColor_[3], clearColor_[3]);
        }
        image.fill(colour);
        image_->blankKnown = false;
        // The image's colour may round apart from the texture's clear: all of it goes up.
        synced_ = false;
        impl().markAllDrawn();
        return;
    }
    if (synced_ && syncedAt_ == writes) {
        return;
    }
    image_->blankKnown = false;
    synced_ = false;
    if (!staging_) {
        Gpu::TextureDesc stagingDesc = texture_->desc();
        stagingDesc.bindFlags = 0;
        if (device_->createStagingTexture(stagingDesc, staging_) < 0) {
            staging_.reset();
        }
    }
    const std::shared_ptr<Gpu::StagingTexture>& staging = staging_;
    Gpu::MappedSubresource mapped;
    // When any step fails, drawing starts from a transparent image, and marking all of it makes
    // the upload replace the whole texture.
    if (!staging || context_->copyResource(staging, texture_) < 0 || context_->map(staging, mapped) < 0) {
        image.fill(Qt::transparent);
        impl().markAllDrawn();
        return;
    }
    const auto* from = static_cast<const std::uint8_t*>(mapped.data);
    // Row strides may differ: with 400 bytes in the image and a pitch of 512, row 3 is read from
    // byte 1536 and 400 bytes are copied.
    const std::size_t rowBytes = std::min<std::size_t>(image.bytesPerLine(), mapped.rowPitch);
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(image.scanLine(y), from + static_cast<std::size_t>(y) * mapped.rowPitch, rowBytes);
    }
    context_->unmap(staging);
    synced_ = true;
    syncedAt_ = writes;
}

void TextureTarget::imageFinished()
{
    const QImage& image = image_->image;
    const QRect drawn = impl().drawn & image.rect();
    if (image_->blankKnown) {
        image_->blank |= drawn;
    }
    Gpu::ContextScope scope(*device_);
    if (drawn.isEmpty()) {
        uploadResult_ = Os::kOk;
        return;
    }
    const int bytes = image.depth() / 8;
    // QRect's right and bottom are inclusive, the box's exclusive: 10 pixels from left 5 give
    // right() 14 and a box edge of 15.
    const Gpu::Box box{static_cast<std::uint32_t>(drawn.left()), static_cast<std::uint32_t>(drawn.top()), 0,
                       static_cast<std::uint32_t>(drawn.right() + 1), static_cast<std::uint32_t>(drawn.bottom() + 1),
                       1};
    const std::uint8_t* first = image.constScanLine(drawn.top()) + static_cast<std::size_t>(drawn.left()) * bytes;
    // The source starts at the drawn corner but steps by whole image rows. Uploading a part keeps
    // an existing match; only uploading everything can establish one.
    uploadResult_ = context_->updateSubresource(texture_, &box, first, static_cast<std::uint32_t>(image.bytesPerLine()));
    // A failed upload leaves the texture unknown: the next opening reads it again.
    synced_ = uploadResult_ >= 0 && (synced_ || drawn == image.rect());
    // Read after the upload, so that a count raised by it does not pass for a foreign write.
    syncedAt_ = texture_->writeCount();
}

}  // namespace Platform::Draw

/*
 * Moves pictures between processor memory and the GPU, changing pixel format with one shader pass
 * each way. On upload the image goes unconverted into a temporary buffer, and a shader picked by
 * the format that buffer ends up with draws it into the format 10 destination. On read-back the
 * frame's view is drawn into a render buffer of the wanted layout, which is then copied to an
 * image. Both directions take their YUV coefficients from a table entry picked by colour-space
 * number or picture height, passed to the shader as a constant block. Unsupported format pairs and
 * missing built-in shaders raise exceptions.
 */
#include "media/ResourceConvert.h"

#include <algorithm>
#include <vector>

#include "core/Exception.h"
#include "media/ConstantBufferCommon.h"
#include "media/CpuAccessBuffer.h"
#include "media/ImageBuffer.h"
#include "media/PixelShader.h"
#include "media/RenderBuffer.h"
#include "media/YUVformat.h"
#include "platform/gpu/ContextScope.h"

namespace Media {

namespace {

constexpr std::uint32_t kFrameFormat = 10;
constexpr std::uint32_t kYuy2 = 107;
// The upload switch tests for this format, not 107: a source buffer still marked 107 would match
// no case and be refused.
constexpr std::uint32_t kYuy2Texture = Platform::Gpu::kFormatG8R8G8B8Unorm;
constexpr std::uint32_t kZr48 = 13;
// Serves as a plain container of four bytes per texel when a pass writes packed YUV or 24-bit
// rows.
constexpr std::uint32_t kRgba8 = 28;

[[noreturn]] void unsupported(std::uint32_t from, std::uint32_t to)
{
    throw System::makeFormattedException("Media::ResourceConvert::convert", "unsupported convert format.",
                                         L"DXGI format %d -> %d", static_cast<int>(from), static_cast<int>(to));
}

// The entry for a 1-based colour space, or by height when it is 0 or less; capped at the last.
const YUVformat::Entry& chooseEntry(const std::vector<YUVformat::Entry>& table, std::int32_t colorSpace,
                                    std::uint32_t height)
{
    if (table.empty()) {
        throw System::makeException("Media::YUVformat::InitializeColorTable", "no yuv color setting");
    }
    // Number 1 means table index 0, so 0 or less turns negative here and selects by height
    // instead.
    std::int32_t number = colorSpace - 1;
    if (number < 0) {
        number = YUVformat::chooseByHeight(table, static_cast<std::int32_t>(height));
    }
    // With a table of 5 entries, colour space 9 gives index 8, which is cut to 4, the last entry.
    number = std::min<std::int32_t>(number, static_cast<std::int32_t>(table.size()) - 1);
    return table[static_cast<std::size_t>(number)];
}

std::shared_ptr<Platform::Gpu::Buffer> constantOf(const YUVformat::Block& block)
{
    // 80 bytes are five 16-byte shader registers. Direct3D sizes constant buffers in multiples of
    // 16, so a change to the block must keep to that and be matched in the shaders that read it.
    static_assert(sizeof(YUVformat::Block) == 80);
    std::shared_ptr<Platform::Gpu::Buffer> buffer;
    ConstantBufferCommon::create(buffer, &block, sizeof block);
    return buffer;
}

// The frame's view drawn into a render buffer, with a constant block when given.
void passFromView(Direct3DService& d3d, PixelShader& shader, RenderBuffer& target,
                  const std::shared_ptr<Platform::Gpu::ShaderResourceView>& view,
                  const std::shared_ptr<Platform::Gpu::Buffer>& constant)
{
    // Held for the whole function, so binding, drawing and unbinding happen as one unit on the
    // shared context.
    Platform::Gpu::ContextScope scope(*d3d.device);
    if (constant) {
        d3d.context->psSetConstantBuffer(0, constant);
    }
    shader.draw(target, view, nullptr);
    // Slot 0 is emptied again so that the block does not stay bound for whatever is drawn next.
    if (constant) {
        d3d.context->psSetConstantBuffer(0, nullptr);
    }
}

Resource::ShaderSet& shaderSet(Resource::ShaderSet* set)
{
    // The set is reached through a pointer that can be null; checking it here lets the passes use
    // a reference.
    if (set == nullptr) {
        throw System::makeException("Media::ResourceConvert::convert", "built-in shaders are not available.");
    }
    return *set;
}

}  // namespace

std::int32_t findRgbToYuvIndex(const std::wstring& name)
{
    if (name.empty()) {
        return 0;
    }
    const auto& index = YUVformat::rgbToYuvIndex();
    const auto found = index.find(name);
    // The stored index is 0-based, so a name found at index 0 returns 1, leaving 0 free to mean
    // "choose by height".
    return found == index.end() ? 0 : found->second + 1;
}

void ResourceConvert::convert(const ImageBuffer& image, ResourceBuffer& destination, YuvConvertOption option)
{
    const std::uint32_t f = image.format;
    if (f != 10 && f != 11 && f != 28 && f != 87 && f != 88 && f != kYuy2 && f != kZr48) {
        unsupported(f, destination.format);
    }
    // A destination that already has the image's size keeps its texture; otherwise the old texture
    // is released before the new size is set and a texture made for it.
    if (destination.width != image.width || destination.height != image.height) {
        destination.releaseTexture();
        destination.width = std::min(image.width, ResourceBuffer::kMaxSize);
        destination.height = std::min(image.height, ResourceBuffer::kMaxSize);
        // The pass below writes every texel.
        destination.createTexture2D(ResourceBuffer::Overwritten{});
    }
    // The image goes up unchanged; the pass converts it.
    ResourceBuffer source(0, 0, image.format);
    source.createFromImage(image);
    // Taken from the buffer after the upload, not from the image, because a YUY2 image is expected
    // to arrive under a different texture format.
    const std::uint32_t from = source.format;
    if (destination.format != kFrameFormat) {
        unsupported(from, destination.format);
    }
    Resource::ShaderSet& set = shaderSet(Shader);
    switch (from) {
    case 10:
    case 11: set.copyShader.draw(destination, source, nullptr); break;
    // These two formats carry alpha, and their colour is multiplied by it on the way in;
    // convertToImageBuffer can undo this on the way out.
    case 28:
    case 87: set.premultiplyShader.draw(destination, source, nullptr); break;
    case 88: set.opaqueShader.draw(destination, source, nullptr); break;
    case kYuy2Texture:
    case kZr48: {
        const auto& entry = chooseEntry(YUVformat::yuvToRgbTable(), option.colorSpace, image.height);
        // ZR48 has a single block per entry, so the range option matters only for YUY2.
        const YUVformat::Block& block = from == kZr48 ? entry.zr48 : (option.fullRange ? entry.full : entry.limited);
        set.yuvToRgbShader.draw(destination, source, constantOf(block), nullptr);
        break;
    }
    default: unsupported(from, destination.format);
    }
}

void ResourceConvert::convert(std::shared_ptr<ImageBuffer>& destination, RenderBuffer& source, std::uint32_t format)
{
    if (source.format != kFrameFormat || (format != kZr48 && format != kYuy2)) {
        unsupported(source.format, format);
    }
    Resource::ShaderSet& set = shaderSet(Shader);
    const std::int32_t colorSpace = findRgbToYuvIndex(Direct3D.outputYUVColorSpace);
    // A setting that is empty or unknown yields 0, and the entry then follows the frame's height.
    const auto& entry = chooseEntry(YUVformat::rgbToYuvTable(), colorSpace, source.height);
    const auto& view = source.createShaderResourceView();
    if (format == kZr48) {
        RenderBuffer target(kZr48, 1, 0);
        target.createTexture2D(source.width, source.height, ResourceBuffer::Overwritten{});
        passFromView(Direct3D, set.rgbToYuvShader, target, view, constantOf(entry.zr48));
        destination = target.copyToImageBuffer();
        return;
    }
    // YUY2 is not rendered directly: the pass writes four-byte texels at full frame size, and the
    // processor packs them into YUY2 below.
    RenderBuffer target(kRgba8, 1, 0);
    target.createTexture2D(source.width, source.height, ResourceBuffer::Overwritten{});
    const YUVformat::Block& block = Direct3D.outputYUVColorRange != 0 ? entry.full : entry.limited;
    passFromView(Direct3D, set.rgbToYuvShader, target, view, constantOf(block));
    // passFromView has closed its own scope by now, so the copy and the mapping need one of their
    // own. Locals are destroyed in reverse order: the mapping ends first, then the staging buffer
    // goes, then the scope closes.
    Platform::Gpu::ContextScope scope(*Direct3D.device);
    CpuAccessBuffer staging(source.width, source.height, kRgba8);
    staging.copyFrom(target.texture);
    CpuAccessBuffer::MapScope mapped(staging);
    auto image = ImageBuffer::makeShared(kYuy2, source.width, source.height, 0);
    // Mapped rows can be longer than their pixels, hence the separate row pitch.
    image->packYuy2(mapped.data(), source.width, source.height, mapped.rowPitch());
    // Assigned last, so an exception earlier leaves the caller's pointer as it was.
    destination = std::move(image);
}

std::shared_ptr<ImageBuffer> ResourceConvert::convertToImageBuffer(RenderBuffer& source, std::uint32_t format,
                                                                   bool straightAlpha)
{
    // These formats need the YUV tables, and convert also insists on a format 10 source; the paths
    // below make no such check.
    if (format == kZr48 || format == kYuy2) {
        std::shared_ptr<ImageBuffer> image;
        convert(image, source, format);
        return image;
    }
    Resource::ShaderSet& set = shaderSet(Shader);
    if (format == kFormatDib24) {
        // The pass packs each row's bytes, four to a texel, so the read-back is the file's rows
        // and no processor pass shrinks each pixel to three bytes afterwards.
        const std::uint32_t rowBytes = (3 * source.width + 3) / 4 * 4;
        // A row is three bytes per pixel rounded up to a multiple of four. For width 5, (15 + 3) /
        // 4 * 4 = 16 bytes, so the target is 4 texels wide and the last byte is padding.
        RenderBuffer target(kRgba8, 1, 0);
        target.createTexture2D(rowBytes / 4, source.height, ResourceBuffer::Overwritten{});
        passFromView(Direct3D, set.dib24PackShader, target, source.createShaderResourceView(), nullptr);
        auto image = target.copyToImageBuffer();
        // The image is relabelled in place, so its rows must be exactly this long; a wider pitch
        // would not match the 24-bit layout.
        if (image->pitch != rowBytes) {
            throw System::makeException("Media::ResourceConvert::convertToImageBuffer", "unexpected row pitch.");
        }
        image->format = kFormatDib24;
        // The copy came back with the texel width (4 in the example), so the pixel width (5) is
        // put back along with the format.
        image->width = source.width;
        return image;
    }
    RenderBuffer target(format, 1, 0);
    target.createTexture2D(source.width, source.height, ResourceBuffer::Overwritten{});
    // Formats outside the cases below are copied unchanged, and straightAlpha has no effect on
    // them.
    PixelShader* shader = &set.copyShader;
    if (format == 28 || format == 87) {
        shader = straightAlpha ? &set.unpremultiplyShader : &set.clampPremultipliedShader;
    } else if (format == 88) {
        shader = &set.opaqueShader;
    }
    passFromView(Direct3D, *shader, target, source.createShaderResourceView(), nullptr);
    return target.copyToImageBuffer();
}

}  // namespace Media

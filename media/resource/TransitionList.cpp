/*
 * Builds the list of wipe shapes and renders the mask of one of them at a given progress. Filling
 * the list puts the built-in wipes first and the transition folder's PNG files after them, and
 * registers the names under the same indexes in the shared name list. A mask then takes one of
 * three routes: a luma threshold over an image, a sweep or edge made by a hook, or a figure that
 * grows from the centre and is blurred afterwards. The hooks a route uses must be installed before
 * it runs.
 */
#include "media/resource/TransitionList.h"

#include "core/Exception.h"
#include "core/File.h"
#include "core/FileName.h"
#include "media/ImageBuffer.h"
#include "media/MediaHooks.h"
#include "media/ImageDrawing.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Resource {

namespace {

struct BuiltinWipe {
    const wchar_t* name;
    // For variants 1 to 3 no figure is drawn, but the index must still be valid: a null outline
    // would send createMask down the image route.
    std::size_t outline;
    float scale;
    std::int32_t variant;
};

// Outline indexes: circle 0, square 1, star 5, heart 6, diamond 7. The scales make the
// figure cover the frame at progress 1.
const BuiltinWipe kBuiltins[] = {
    {L"ワイプ(円)", 0, std::bit_cast<float>(0x3FB504F3u), 0},
    {L"ワイプ(四角)", 7, 2.0f, 0},
    {L"ワイプ(時計)", 1, 1.0f, 1},
    {L"ワイプ(横)", 1, 1.0f, 2},
    {L"ワイプ(縦)", 1, 1.0f, 3},
    {L"ワイプ(星型)", 5, 3.0f, 0},
    {L"ワイプ(ハート)", 6, std::bit_cast<float>(0x400CCCCDu), 0},
};

[[noreturn]] void raiseMissingEffect(const char* className)
{
    throw System::makeException("Effect::EffectService::getDefaultEffect", "default effect not found", className);
}

// Where the luma of the picture lies above the band that progress moves, the mask is opaque.
std::unique_ptr<Media::ResourceBuffer> createImageMask(const std::wstring& file, std::uint32_t width,
                                                       std::uint32_t height, float progress, std::int32_t blur,
                                                       bool keepAspect)
{
    const auto& load = Media::mediaHooks().loadImageFile;
    const std::shared_ptr<Media::ImageBuffer> image = load ? load(file) : nullptr;
    if (!image) {
        return nullptr;
    }
    auto source = std::make_unique<Media::ResourceBuffer>(*image, Media::YuvConvertOption{});
    auto target = std::make_unique<Media::ResourceBuffer>(width, height);
    // Half the width of the band between the two limits. Blur 0 gives 16 / 384, about 0.042, so
    // the band does not shrink to nothing for an unblurred mask.
    const float h = static_cast<float>(blur + 16) / 384.0f;
    struct {
        float limitMin;
        float limitMax;
        float scale[2];
    } constants{};
    static_assert(sizeof constants == sizeof(ShaderSet::sharedConstantData));
    // The band slides down through the luma range and must clear it at both ends. With blur 0,
    // progress 0 puts it at 1 to 1.083, above the range, progress 0.5 at 0.458 to 0.542, and
    // progress 1 at -0.083 to 0, below it.
    constants.limitMin = 1.0f - (2.0f * h + 1.0f) * progress;
    constants.limitMax = constants.limitMin + 2.0f * h;
    constants.scale[0] = 1.0f;
    constants.scale[1] = 1.0f;
    if (keepAspect) {
        // The picture's aspect ratio over the frame's. A square picture in a 1920 x 1080 frame
        // gives 0.5625, which goes into the second scale; a picture wider in shape than the frame
        // lowers the first instead, so neither exceeds 1.
        const float m = static_cast<float>(height * source->width) / static_cast<float>(width * source->height);
        if (m >= 1.0f) {
            constants.scale[0] = 1.0f / m;
        } else {
            constants.scale[1] = m;
        }
    }
    ShaderResources& resources = ShaderResources::get();
    ShaderSet& set = *resources.set;
    Media::Direct3DService& direct3D = Media::Direct3DService::Get();
    {
        // The shared constants are written and drawn with inside one scope.
        Platform::Gpu::ContextScope scope(*direct3D.device);
        std::memcpy(set.sharedConstantData, &constants, sizeof constants);
        direct3D.context->updateSubresource(set.sharedConstantBuffer, set.sharedConstantData);
        direct3D.bindPixelSampler0(resources.samplerStates.state(1));
        set.luminanceMaskShader.draw(*target, *source, set.sharedConstantBuffer, nullptr);
    }
    return target;
}

}  // namespace

NameList& TransitionList::getNameList()
{
    static NameList& list = []() -> NameList& {
        static NameList made;
        made.listName = L"";
        for (std::size_t i = 0; i < std::size(kBuiltins); ++i) {
            made.add(static_cast<std::int32_t>(i), kBuiltins[i].name);
        }
        return made;
    }();
    return list;
}

// The items point into outlines without copying, so the array must outlive them.
void TransitionList::fill(const std::array<PathData, 8>& outlines)
{
    items.clear();
    for (const BuiltinWipe& builtin : kBuiltins) {
        items.push_back({builtin.name, &outlines[builtin.outline], builtin.scale, std::wstring(), builtin.variant});
    }
    const std::wstring folder = L"%Transition%";
    const std::vector<System::File::Entry> found =
        System::File::findFiles(System::FileName::expandedPath(folder + L"/*.png"), folder);
    for (const System::File::Entry* entry : System::File::sortByName(found)) {
        items.push_back({System::FileName::getBaseName(entry->path), nullptr, 1.0f, entry->path, 0});
    }
    NameList& names = getNameList();
    // With seven built-ins, the first image gets index 7.
    for (std::size_t i = 0; i < items.size(); ++i) {
        names.add(static_cast<std::int32_t>(i), items[i].name);
    }
}

std::unique_ptr<Media::ResourceBuffer> TransitionItem::createMask(std::uint32_t width, std::uint32_t height,
                                                                  float progress, std::int32_t blur,
                                                                  bool keepAspect) const
{
    if (width == 0 || height == 0) {
        return nullptr;
    }
    if (outline == nullptr) {
        return createImageMask(file, width, height, progress, blur, keepAspect);
    }
    const Media::MediaHooks& hooks = Media::mediaHooks();
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (variant >= 1 && variant <= 3) {
        auto mask = std::make_unique<Media::ResourceBuffer>(width, height);
        mask->clear(black);
        if (variant == 1) {
            if (!hooks.clipAngle) {
                raiseMissingEffect("Effect::AngleClipFilter");
            }
            // The angle runs from -360 at progress 0 to 0 at progress 1; a quarter of the way it
            // is -270.
            hooks.clipAngle(*mask, 90.0f, (1.0f - progress) * -360.0f, 0.0f, 0.0f, blur, false);
            return mask;
        }
        if (!hooks.clipLine) {
            raiseMissingEffect("Effect::LineClipFilter");
        }
        if (variant == 2) {
            // The offset is measured from the centre: a 1920 wide frame gives -960 at progress 0,
            // 0 at one half and 960 at progress 1.
            hooks.clipLine(*mask, -90.0f, 0, (progress - 0.5f) * static_cast<float>(width), 0.0f, blur);
        } else {
            hooks.clipLine(*mask, 0.0f, 0, 0.0f, (progress - 0.5f) * static_cast<float>(height), blur);
        }
        return mask;
    }
    float boxWidth = 0.0f;
    float boxHeight = 0.0f;
    // Keeping the aspect uses a square box based on the longer side. A 1920 x 1080 frame at
    // progress 0.5 and scale 2 gives 1920 x 1920, centred below at (0, -420); otherwise the box is
    // 1920 x 1080 at (0, 0).
    if (keepAspect) {
        boxWidth = boxHeight = progress * static_cast<float>(std::max(width, height)) * scale;
    } else {
        boxWidth = progress * scale * static_cast<float>(width);
        boxHeight = progress * scale * static_cast<float>(height);
    }
    std::unique_ptr<Media::ResourceBuffer> mask;
    {
        Media::ImageDrawing drawing(width, height, Media::Direct3DService::Get().pixelFormat);
        const Platform::Draw::SolidColorBrush white({1.0f, 1.0f, 1.0f, 1.0f});
        const auto geometry = PathData::createPathGeometry(*outline, (static_cast<float>(width) - boxWidth) * 0.5f,
                                                           (static_cast<float>(height) - boxHeight) * 0.5f, boxWidth,
                                                           boxHeight);
        drawing.surface().fillGeometry(*geometry, white);
        mask = drawing.finish();
    }
    // Only figures are blurred here; the clip hooks above take the blur themselves. With blur 0
    // the blur hook may be unset.
    if (blur > 0) {
        if (!hooks.blurMask) {
            raiseMissingEffect("Effect::BokashiFilter");
        }
        mask = hooks.blurMask(std::move(mask), blur);
    }
    return mask;
}

}  // namespace Resource

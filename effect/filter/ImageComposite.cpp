/*
 * Draws a chosen picture, movie or scene onto the target in place, scaled and moved from the
 * target's middle. preInputVideo asks for the media ahead of time, and filterVideo then fetches
 * it, works out the mapping from target to picture pixels and draws with the blend state of the
 * chosen mode. The remaining overrides mostly pass questions about scenes, dropped files and
 * events to the media item. Shader and constants are shared between instances, through
 * createResource on one and shareResource on the others.
 */
#include "effect/filter/ImageComposite.h"

#include "effect/EffectEvent.h"
#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "effect/object/InputMovieEffect.h"
#include "effect/object/MediaInputFetch.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", true},          {"filterVideo", true},   {"usesReferenceScene", true},
    {"getReferenceSceneTime", true},  {"getReferenceSceneIndex", true}, {"onEffectEvent", true},
    {"acceptsFileExtension", true},   {"updateItemVisibility", true}
};
constexpr OperationTable kOperations{"Effect::ImageComposite", kRows, &MoveXYAnchorEffect::operationTable};

// The blend state of each composite mode (colours premultiplied): picture over the image, the
// image over the picture, the picture within the image's coverage, the picture's alpha as the
// image's alpha, the image times the picture's alpha.
constexpr std::size_t kModeBlend[] = {0, 1, 15, 10, 8};
// Linear filtering; wrapping, or transparent black outside the picture.
constexpr std::size_t kSamplerWrap = 2;
constexpr std::size_t kSamplerBorder = 0;

}  // namespace

// Two 16-byte registers: scale and offset fill the first, type and its padding the second.
static_assert(sizeof(ImageComposite::CommonResource::Constant) == 32);

ImageComposite::CommonResource::CommonResource()
{
    loadFilterShader(composite, "compositeShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

ImageComposite::CommonResource::~CommonResource() = default;

ImageComposite::ImageComposite() : MoveXYAnchorEffect(L"画像合成", EffectKind::Filter, EffectMedia::Video, L"加工")
{
    declareOperations(kOperations);
    image.notifyChange = true;
    filterObject = true;
}

ImageComposite::~ImageComposite() = default;

std::shared_ptr<EffectBase> ImageComposite::create()
{
    return std::make_shared<ImageComposite>();
}

void ImageComposite::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void ImageComposite::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<ImageComposite&>(prototype).common;
}

void ImageComposite::preInputVideo(Render::RenderVideoTargetObject& context)
{
    // Passes the same loop setting as the later getImage call in filterVideo, so both ask for the
    // same playback.
    image.requestPreload(context, loopPlayback.value);
}

// The parameter is called target because image is the media item here.
std::unique_ptr<Media::ResourceBuffer> ImageComposite::filterVideo(Render::RenderVideoTargetObject& context,
                                                                   std::unique_ptr<Media::ResourceBuffer>&& target)
{
    const double z = scale.getValue(context) / 100.0;
    const std::int32_t type = mode.value;
    // Leaves the target as it is when there is nothing to draw. A scale of 0 must stop here, since
    // z is a divisor below, and the range check on type guards the lookup in kModeBlend.
    if (z == 0.0 || (image.path.empty() && image.sceneId < 0) || type < 0
        || type >= static_cast<std::int32_t>(std::size(kModeBlend))) {
        return std::move(target);
    }
    const std::shared_ptr<Media::ResourceBuffer> picture = image.getImage(context, loopPlayback.value);
    // The media may give no picture or an empty one; the target then passes through, before the
    // shader resources are asked for.
    if (!picture || picture->width == 0 || picture->height == 0) {
        return std::move(target);
    }
    requireFilterResource(common.get(), "Effect::ImageComposite::filterVideo");
    CommonResource::Constant constant{};
    // The inverse of the zoom, because the mapping runs from target to picture: at 200 % one
    // target pixel steps 0.5 picture pixels.
    constant.scale[0] = constant.scale[1] = static_cast<float>(1.0 / z);
    // Chosen so that position x scale + offset puts the picture's centre at the target's centre
    // moved by x. Picture 100 wide, target 400, x 50, z 2: 50 - 250 / 2 = -75, and target pixel
    // 250 gives 250 x 0.5 - 75 = 50, the picture's middle.
    constant.offset[0] =
        static_cast<float>(picture->width / 2.0 - (target->width / 2.0 + x.getValue(context)) / z);
    constant.offset[1] =
        static_cast<float>(picture->height / 2.0 - (target->height / 2.0 + y.getValue(context)) / z);
    constant.type = type;
    auto& d3d = Media::Direct3DService::Get();
    Resource::ShaderResources& resources = Resource::ShaderResources::get();
    // The class's constants are shared by every instance: written and drawn inside one scope.
    Platform::Gpu::ContextScope scope(*d3d.device);
    common->constantData = constant;
    d3d.context->updateSubresource(common->constant0, &common->constantData);
    // With looping the picture repeats over the whole target; without it, whatever lies outside
    // the picture reads as transparent black.
    d3d.bindPixelSampler0(resources.samplerStates.state(loopImage.value ? kSamplerWrap : kSamplerBorder));
    // The mode acts twice: as type inside the shader and as the index of the blend state. Mode 3,
    // for one, uses state 10.
    common->composite.draw(*target, *picture, common->constant0,
                           resources.blendStates.state(kModeBlend[static_cast<std::size_t>(type)]));
    return std::move(target);
}

bool ImageComposite::usesReferenceScene(Edit::Scene& scene)
{
    return image.usesScene(scene);
}

bool ImageComposite::getReferenceSceneTime(Edit::Scene& scene, std::int32_t frame, double& time)
{
    return EffectItemMediaFile::sceneTimeOf(scene, frame, time);
}

std::int32_t ImageComposite::getReferenceSceneIndex() const
{
    return image.sceneIndex();
}

bool ImageComposite::onEffectEvent(EffectEvent& event)
{
    // Other kinds of event are reported as not handled.
    if (event.kind != 1) {
        return false;
    }
    MediaInputFetch::markRowsChanged(event);
    return true;
}

bool ImageComposite::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    return image.acceptsDrop(paths);
}

void ImageComposite::updateItemVisibility()
{
    // A chosen scene has the row, and so does a file that is not of the still image category. A
    // still image, or no choice at all, has none.
    loopPlayback.hasRow =
        image.sceneId >= 0 || (!image.path.empty() && !InputMovieEffect::acceptsCategory(L"ImageFile", image.path));
}

const System::SelectList& ImageComposite::compositeModeList()
{
    // The numbers index kModeBlend, so a new mode needs an entry in both.
    static const System::SelectList list{{0, L"前方から合成"},
                                         {1, L"後方から合成"},
                                         {2, L"色情報を上書き"},
                                         {3, L"輝度をアルファ値として上書き"},
                                         {4, L"輝度をアルファ値として乗算"}};
    return list;
}

}  // namespace Effect

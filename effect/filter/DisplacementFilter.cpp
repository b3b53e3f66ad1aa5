/*
 * Warps a picture by moving, scaling or turning the positions it is sampled from, steered by the
 * values of a second picture, the map. shareResource gives instances one common resource set, so
 * the constants in it are written and used inside one context scope. filterVideo reads the items,
 * takes the map from cachedMap for image files or from the map item otherwise, turns the chosen
 * method's amounts into shader constants and draws into a new buffer. Blurred file maps stay in
 * the VRAM cache between frames. Scene queries go straight to the map item.
 */
#include "effect/filter/DisplacementFilter.h"

#include <cmath>
#include <numbers>

#include "effect/DefaultEffect.h"
#include "effect/EffectEvent.h"
#include "effect/OperationTable.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/FilterPass.h"
#include "effect/object/MediaInputFetch.h"
#include "effect/object/PartEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "render/RenderVideoTargetObject.h"
#include "render/VramCache.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", true},          {"filterVideo", true},   {"usesReferenceScene", true},
    {"getReferenceSceneTime", true},  {"getReferenceSceneIndex", true}, {"onEffectEvent", true},
    {"acceptsFileExtension", true},   {"updateItemVisibility", true}
};
constexpr OperationTable kOperations{"Effect::DisplacementFilter", kRows, &MoveXYAnchorEffect::operationTable};

// Linear filtering, transparent black outside the picture and the map.
constexpr std::size_t kSamplerBorder = 0;
// Of the shared blur: the map grows by the blur.
constexpr std::int32_t kBlurGrowing = 0;

// The instance's address is the key of its work texture in the cache, so two of these effects with
// different maps or blurs do not take each other's texture.
std::uint64_t displacementOwner(const DisplacementFilter* filter)
{
    return reinterpret_cast<std::uintptr_t>(filter);
}

}  // namespace

// Nine four-byte members take 36 bytes and the padding adds 12, because Direct3D constant buffers
// are sized in multiples of 16. Members can't be reordered here without changing the shaders too.
static_assert(sizeof(DisplacementFilter::CommonResource::Constant) == 48);

DisplacementFilter::CommonResource::CommonResource()
{
    loadFilterShader(moveScale, "displacementShader");
    loadFilterShader(rotate, "displacementRotateShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

DisplacementFilter::CommonResource::~CommonResource() = default;

DisplacementFilter::DisplacementFilter()
    : MoveXYAnchorEffect(L"ディスプレイスメントマップ", EffectKind::Filter, EffectMedia::Video, L"変形")
{
    declareOperations(kOperations);
    // A change of method has to reach onEffectEvent, which marks the rows as changed; which
    // amounts have a row depends on the method.
    method.notifyChange = true;
    filterObject = true;
}

DisplacementFilter::~DisplacementFilter() = default;

std::shared_ptr<EffectBase> DisplacementFilter::create()
{
    return std::make_shared<DisplacementFilter>();
}

void DisplacementFilter::createResource()
{
    // common stays null in this case. filterVideo tests for that only once it is about to draw, so
    // its early returns work without any resources.
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void DisplacementFilter::shareResource(EffectBase& prototype)
{
    // The cast to a reference throws std::bad_cast when the prototype is of another class, so a
    // foreign resource set can't end up here.
    common = dynamic_cast<DisplacementFilter&>(prototype).common;
}

void DisplacementFilter::preInputVideo(Render::RenderVideoTargetObject& context)
{
    map.requestPreload(context);
}

std::array<float, 2> DisplacementFilter::scaleLength(double amount, double aspect)
{
    const double v = amount * 0.01;
    const double q = aspect * 0.01;
    // The aspect weakens one axis and leaves the other at the full amount: amount 100 gives t =
    // {0.5, 1} with aspect 50 and {1, 0.5} with aspect -50.
    std::array<double, 2> t{v, v};
    if (q > 0.0) {
        t[0] = v * (1.0 - q);
    } else if (q < 0.0) {
        t[1] = v * (1.0 + q);
    }
    // A magnification by 1 + t samples at 1 / (1 + t) of the distance; a reduction by 1 / (1 - t)
    // at 1 - t. The map's signed value reaches 1 / 2.
    std::array<float, 2> len{};
    for (std::size_t i = 0; i < 2; ++i) {
        // Worked through at the map's peak of 1 / 2: t = 1 gives -1, so the distance is scaled by
        // 1 - 0.5 = 0.5; t = -0.5 gives 1, so it is scaled by 1.5. Both branches meet at 0 for t =
        // 0, so the effect does not jump when the amount crosses zero.
        len[i] = static_cast<float>(t[i] > 0.0 ? 2.0 / (t[i] + 1.0) - 2.0 : -2.0 * t[i]);
    }
    return len;
}

std::shared_ptr<Media::ResourceBuffer> DisplacementFilter::cachedMap(const std::wstring& path, std::int32_t b)
{
    Cache::VramCache* vram = MediaInputFetch::vramCache();
    if (vram == nullptr || !vram->isUsable()) {
        return nullptr;
    }
    std::shared_ptr<Media::ResourceBuffer> source = vram->getImageResource(path);
    // Without a blur the result is the cached picture itself, still shared with the cache, so the
    // caller may only read from it.
    if (!source || source->width == 0 || source->height == 0 || b <= 0) {
        return source;
    }
    const std::uint32_t width = source->width + 2 * static_cast<std::uint32_t>(b);
    const std::uint32_t height = source->height + 2 * static_cast<std::uint32_t>(b);
    // The weak pointer does not keep a dropped file picture alive; once expired it locks to null
    // and can't equal the new source. The work texture is looked up as well, since the cache may
    // have let it go in the meantime.
    if (blurredFrom.lock() == source && blurredBy == b) {
        if (auto kept = vram->findWorkResource(displacementOwner(this), width, height)) {
            return kept;
        }
    }
    // blur takes ownership of its input, so it gets a clone and the cache keeps its own picture.
    auto blurred = getRegisteredDefault<BokashiFilter>(L"ぼかし").blur(source->clone(), b, 0.0f, kBlurGrowing);
    // The copy below needs two textures of the same size, hence b added on each side: a map 200
    // wide with b = 5 needs 210.
    std::shared_ptr<Media::ResourceBuffer> kept = vram->createWorkResource(displacementOwner(this), width, height);
    // If no work texture is to be had, the fresh blur still serves this frame. blurredFrom and
    // blurredBy are left alone, so the next frame tries again.
    if (!kept || !kept->texture || !blurred->texture) {
        return blurred;
    }
    {
        auto& d3d = Media::Direct3DService::Get();
        Platform::Gpu::ContextScope scope(*d3d.device);
        d3d.context->copyResource(kept->texture, blurred->texture);
    }
    blurredFrom = source;
    blurredBy = b;
    return kept;
}

std::unique_ptr<Media::ResourceBuffer> DisplacementFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                       std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const auto r = static_cast<float>(rotation.getValue(context) * std::numbers::pi / 180.0);
    const std::int32_t s = EffectItemNumber::roundToUnit(size.getValue(context));
    const auto a = static_cast<float>(aspect.getValue(context) * 0.01);
    // An aspect of -100 or 100 would leave the map no extent on one axis. It does not matter when
    // the map is fitted to the image, but a size of zero switches the effect off even then.
    if (s <= 0 || (!fitOriginalSize.value && (a <= -1.0f || a >= 1.0f))) {
        return std::move(image);
    }
    const std::int32_t b = EffectItemNumber::roundToUnit(blur.getValue(context));
    // An image file's map, blurred, comes from the VRAM cache while it holds the file: neither
    // uploaded nor blurred again each frame. Figures, scenes and named buffers are made anew.
    const bool file = map.sceneId < 0 && map.figureIndex < 0 && !map.path.empty() && map.path[0] != L'*';
    // A null result, for instance when the cache is not usable, is no error: the map item then
    // supplies the picture as it does for the other kinds.
    std::shared_ptr<Media::ResourceBuffer> kept = file ? cachedMap(map.path, b) : nullptr;
    std::unique_ptr<Media::ResourceBuffer> picture;
    // The map's size before the blur.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (kept) {
        // The kept map already includes the blur's margin, so it is taken off again: 210 with b =
        // 5 gives 200, the same width the other branch reads before blurring.
        width = kept->width - (b > 0 ? 2 * static_cast<std::uint32_t>(b) : 0);
        height = kept->height - (b > 0 ? 2 * static_cast<std::uint32_t>(b) : 0);
    } else {
        picture = map.getImage(context, static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(s));
        if (!picture || picture->width == 0 || picture->height == 0) {
            return std::move(image);
        }
        width = picture->width;
        height = picture->height;
    }
    CommonResource::Constant constant{};
    constant.type = method.value;
    switch (method.value) {
    case 0:
        // The map's signed value peaks at 1 / 2, so the factor of 2 makes the item's number the
        // largest shift: 30 gives 60, and 60 * 0.5 = 30.
        constant.len[0] = static_cast<float>(2.0 * moveX.getValue(context));
        constant.len[1] = static_cast<float>(2.0 * moveY.getValue(context));
        break;
    case 1: {
        const std::array<float, 2> len = scaleLength(scaleAmount.getValue(context), scaleAspect.getValue(context));
        constant.len[0] = len[0];
        constant.len[1] = len[1];
        break;
    }
    case 2:
        // An amount of 100 gives -4 pi, which at the map's peak of 1 / 2 is -2 pi, one full turn;
        // 25 gives a quarter turn.
        constant.len[0] = static_cast<float>(rotateAmount.getValue(context) * 0.01) * -4.0f * std::numbers::pi_v<float>;
        break;
    default:
        // A method from a newer or damaged project: the object is not drawn this frame.
        return nullptr;
    }
    requireFilterResource(common.get(), "Effect::DisplacementFilter::filterVideo");
    if (!kept && b > 0) {
        // The scale is taken before the blur, so the soft edge reaches past the map's size.
        picture = getRegisteredDefault<BokashiFilter>(L"ぼかし").blur(std::move(picture), b, 0.0f, kBlurGrowing);
    }
    // Either owner, kept or picture, lives until the function returns, so the reference holds
    // through the draw.
    Media::ResourceBuffer& drawn = kept ? *kept : *picture;
    std::array<double, 2> onScreen{static_cast<double>(image->width), static_cast<double>(image->height)};
    if (!fitOriginalSize.value) {
        // Both sizes go in because the blurred map is larger than the one the size item refers to.
        onScreen = PartEffect::maskSize(width, height, drawn.width, drawn.height, s, a);
    }
    // Brings the map's centre to zero: for an image 640 wide and X = 100 the offset is -420, and
    // 420 is 100 right of the middle.
    constant.offset[0] = static_cast<float>(-(image->width / 2.0) - x.getValue(context));
    constant.offset[1] = static_cast<float>(-(image->height / 2.0) - y.getValue(context));
    constant.inverseMaskSize[0] = static_cast<float>(1.0 / onScreen[0]);
    constant.inverseMaskSize[1] = static_cast<float>(1.0 / onScreen[1]);
    constant.angleS = std::sin(r);
    constant.angleC = std::cos(r);
    auto out = std::make_unique<Media::ResourceBuffer>(image->width, image->height);
    auto& d3d = Media::Direct3DService::Get();
    // The class's constants are shared by every instance: written and drawn inside one scope.
    Platform::Gpu::ContextScope scope(*d3d.device);
    common->constantData = constant;
    d3d.bindPixelSampler0(Resource::ShaderResources::get().samplerStates.state(kSamplerBorder));
    // Moving and scaling share one shader and are told apart by constant.type; rotation has its
    // own.
    constantPass(*out, method.value == 2 ? common->rotate : common->moveScale, common->constant0,
                 &common->constantData, *image, &drawn);
    return out;
}

bool DisplacementFilter::usesReferenceScene(Edit::Scene& scene)
{
    return map.showsScene(scene);
}

bool DisplacementFilter::getReferenceSceneTime(Edit::Scene& scene, std::int32_t frame, double& time)
{
    return map.referenceSceneTime(scene, frame, time);
}

std::int32_t DisplacementFilter::getReferenceSceneIndex() const
{
    return map.sceneIndex();
}

bool DisplacementFilter::onEffectEvent(EffectEvent& event)
{
    if (event.kind == 1) {
        // Only marks the rows; their visibility is set in updateItemVisibility.
        MediaInputFetch::markRowsChanged(event);
    }
    return false;
}

bool DisplacementFilter::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    return EffectItemMaskSelect::acceptsImage(paths);
}

void DisplacementFilter::updateItemVisibility()
{
    moveX.createsRow = method.value == 0;
    moveY.createsRow = method.value == 0;
    scaleAmount.createsRow = method.value == 1;
    scaleAspect.createsRow = method.value == 1;
    rotateAmount.createsRow = method.value == 2;
}

const System::SelectList& DisplacementFilter::methodList()
{
    static const System::SelectList list{{0, L"移動変形"}, {1, L"拡大変形"}, {2, L"回転変形"}};
    return list;
}

}  // namespace Effect

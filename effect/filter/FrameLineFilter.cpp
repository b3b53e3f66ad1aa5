/*
 * Draws a frame around an image by enlarging the canvas and running one shader over it.
 * filterVideo derives the output size from the thickness and gaps, fills the constant block and
 * draws with the colour or the pattern shader through constantPass. Shaders and constants live in
 * a CommonResource that createResource builds and shareResource passes between instances. Pattern
 * loading goes to BorderFilter, and scene references and dropped files go to the pattern item.
 */
#include "effect/filter/FrameLineFilter.h"

#include <algorithm>

#include "effect/OperationTable.h"
#include "effect/filter/BorderFilter.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/ContextScope.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", true}, {"filterVideo", true}, {"usesReferenceScene", true}, {"getReferenceSceneTime", true},
    {"getReferenceSceneIndex", true}, {"acceptsFileExtension", true}
};
constexpr OperationTable kOperations{"Effect::FrameLineFilter", kRows};

}  // namespace

// The block is uploaded byte for byte, so its layout must match the shaders: 12 floats fill three
// 16-byte registers, and no field crosses from one into the next.
static_assert(sizeof(FrameLineFilter::CommonResource::Constant) == 48);

FrameLineFilter::CommonResource::CommonResource()
{
    loadFilterShader(frame, "frameLineShader");
    loadFilterShader(patternFrame, "frameLinePatternShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

FrameLineFilter::CommonResource::~CommonResource() = default;

FrameLineFilter::FrameLineFilter() : EffectBase(L"枠線", EffectKind::Filter, EffectMedia::Video, L"装飾")
{
    declareOperations(kOperations);
}

FrameLineFilter::~FrameLineFilter() = default;

std::shared_ptr<EffectBase> FrameLineFilter::create()
{
    return std::make_shared<FrameLineFilter>();
}

void FrameLineFilter::createResource()
{
    // Leaves common null, in which case filterVideo raises once it has a frame to draw.
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void FrameLineFilter::shareResource(EffectBase& prototype)
{
    // Casting a reference throws std::bad_cast if the prototype is of another class.
    common = dynamic_cast<FrameLineFilter&>(prototype).common;
}

void FrameLineFilter::preInputVideo(Render::RenderVideoTargetObject& context)
{
    BorderFilter::preloadPattern(pattern, context);
}

std::unique_ptr<Media::ResourceBuffer> FrameLineFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                    std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const std::int64_t s = EffectItemNumber::roundToUnit(size.getValue(context));
    const std::int64_t gapX = EffectItemNumber::roundToUnit(x.getValue(context));
    const std::int64_t gapY = EffectItemNumber::roundToUnit(y.getValue(context));
    // Thickness and gap count on both sides: width 100 with size 10 and gap 5 gives 130. A
    // negative gap shrinks the result, and gap -60 gives 100 + 2 * -50 = 0, which returns null.
    // The signed 64-bit sum is what lets the test below see values under 1.
    const std::int64_t w = image->width + 2 * (s + gapX);
    const std::int64_t h = image->height + 2 * (s + gapY);
    if (w < 1 || h < 1) {
        return nullptr;
    }
    requireFilterResource(common.get(), "Effect::FrameLineFilter::filterVideo");
    const auto width = static_cast<std::uint32_t>(std::min<std::int64_t>(w, Media::ResourceBuffer::kMaxSize));
    const auto height = static_cast<std::uint32_t>(std::min<std::int64_t>(h, Media::ResourceBuffer::kMaxSize));
    const std::int64_t r = EffectItemNumber::roundToUnit(roundness.getValue(context));
    CommonResource::Constant c{};
    // The stored bytes: an expanded colour behind the filter does not reach the frame.
    c.color[0] = color.red / 255.0f;
    c.color[1] = color.green / 255.0f;
    c.color[2] = color.blue / 255.0f;
    c.color[3] = 1.0f;
    c.center[0] = static_cast<float>(width) / 2.0f;
    c.center[1] = static_cast<float>(height) / 2.0f;
    // The picture begins s plus the gap in from the output's left and top; the shader gets that
    // distance negated.
    c.offset[0] = static_cast<float>(-(s + gapX));
    c.offset[1] = static_cast<float>(-(s + gapY));
    // Measured from the picture and half a pixel more than its half size: width 100 with s + gapX
    // = 15 gives 65.5, where center is 65.
    c.dist[0] = static_cast<float>(image->width + 1) / 2.0f + static_cast<float>(s + gapX);
    c.dist[1] = static_cast<float>(image->height + 1) / 2.0f + static_cast<float>(s + gapY);
    // The radius stops at half the shorter output side: 130 x 90 with roundness 100 gives 45.
    c.radius = static_cast<float>(std::min({r, static_cast<std::int64_t>(width / 2), static_cast<std::int64_t>(height / 2)}));
    c.len = static_cast<float>(s);
    std::shared_ptr<Media::ResourceBuffer> picture;
    // A path or a scene index from 0 up asks for a pattern. If patternImage yields no picture, the
    // colour shader draws instead.
    if (!pattern.path.empty() || pattern.sceneId >= 0) {
        picture = BorderFilter::patternImage(pattern, context);
    }
    auto out = std::make_unique<Media::ResourceBuffer>(width, height);
    // The class's constants are shared by every instance: written and drawn inside one scope.
    Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
    // Set right before the upload, since another instance may have left its own values here.
    // constantPass opens a second scope on the same device, so scopes have to nest.
    common->constantData = c;
    constantPass(*out, picture ? common->patternFrame : common->frame, common->constant0, &common->constantData,
                 *image, picture.get());
    image.reset();
    return out;
}

bool FrameLineFilter::usesReferenceScene(Edit::Scene& scene)
{
    return pattern.usesScene(scene);
}

bool FrameLineFilter::getReferenceSceneTime(Edit::Scene& scene, std::int32_t frame, double& time)
{
    return EffectItemMediaFile::sceneTimeOf(scene, frame, time);
}

std::int32_t FrameLineFilter::getReferenceSceneIndex() const
{
    return pattern.sceneIndex();
}

bool FrameLineFilter::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    return pattern.acceptsDrop(paths);
}

}  // namespace Effect

/*
 * Supplies the picture of a figure, drawn either from the figure list or from an SVG file. The
 * figure item's index is the switch: -1 means that its path is used, other values name a list
 * entry. inputVideo follows that switch, while onEffectEvent moves it, to the file on a drop and
 * back to the list when the file cannot be loaded. createResource registers the effect for files
 * dropped on the timeline.
 */
#include "effect/object/FigureLoad.h"

#include "core/FileName.h"
#include "core/Singleton.h"
#include "effect/EffectEvent.h"
#include "effect/EffectHooks.h"
#include "effect/LayerDropFileRegistration.h"
#include "effect/OperationTable.h"
#include "effect/object/ObjectEventEdit.h"
#include "media/ResourceBuffer.h"
#include "media/SvgDocument.h"
#include "media/resource/ResourceService.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

#include <algorithm>
#include <cmath>

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"inputVideo", true}, {"getDisplayName", true}, {"onEffectEvent", true}, {"acceptsFileExtension", true}
};
constexpr OperationTable kOperations{"Effect::FigureLoad", kRows};

}  // namespace

FigureLoad::FigureLoad() : EffectBase(L"図形", EffectKind::Input, EffectMedia::Video)
{
    declareOperations(kOperations);
}

FigureLoad::~FigureLoad() = default;

std::pair<double, double> FigureLoad::figureSize(double s, double r)
{
    // One side at most shrinks. Size 200 with aspect 50 gives 100 by 200, with aspect -50 it gives
    // 200 by 100, and at 100 or -100 one side becomes 0, which inputVideo turns into no picture.
    return {r > 0.0 ? s * (100.0 - r) / 100.0 : s, r < 0.0 ? s * (r + 100.0) / 100.0 : s};
}

std::unique_ptr<Media::ResourceBuffer> FigureLoad::inputVideo(Render::RenderVideoTargetObject& context)
{
    const auto [w, h] = figureSize(size.getValue(context), aspect.getValue(context));
    if (w < 1.0 || h < 1.0) {
        return nullptr;
    }
    // Rounded up so that a fraction of a pixel still has room, 100.2 becoming 101, and capped at
    // the largest buffer before the cast.
    const auto width = static_cast<std::uint32_t>(std::min(std::ceil(w), double(Media::ResourceBuffer::kMaxSize)));
    const auto height = static_cast<std::uint32_t>(std::min(std::ceil(h), double(Media::ResourceBuffer::kMaxSize)));
    const Media::ColorF fill = color.getColor(&context);
    if (figure.index == -1) {
        return figure.path.empty() ? nullptr
                                   : Media::SvgDocument::createResourceBuffer(figure.path, width, height, fill, 0);
    }
    auto* resources = System::Singleton<Resource::ResourceService>::getInstance();
    if (resources == nullptr) {
        return nullptr;
    }
    Resource::FrameReference frame;
    if (const Edit::Scene* scene = context.scene) {
        // A negative scene size would wrap to a huge number in the unsigned cast, so it is raised
        // to 0. Without a scene the reference keeps its defaults.
        frame = {static_cast<std::uint32_t>(std::max(scene->width, 0)),
                 static_cast<std::uint32_t>(std::max(scene->height, 0))};
    }
    return resources->figures.createFigure(figure.index, frame, width, height, fill,
                                           static_cast<float>(lineWidth.getValue(context)), rounded.value);
}

std::wstring FigureLoad::getDisplayName()
{
    return figure.getName();
}

bool FigureLoad::onEffectEvent(EffectEvent& event)
{
    if (event.kind == 2) {
        // The pointer is read as a wide string for kind 2 alone; a sender of that kind must pass
        // one.
        const auto* dropped = static_cast<const std::wstring*>(event.argument.pointer);
        if (dropped == nullptr || dropped->empty()) {
            return false;
        }
        // Path and index are set together, since inputVideo looks at the path just when the index
        // is -1.
        figure.path = System::FileName::expandedPath(*dropped);
        figure.index = -1;
        ObjectEventEdit::markChanged(event);
        return true;
    }
    if (event.kind != 1 || figure.index != -1) {
        return false;
    }
    // An empty path takes this route too, with canLoadFile deciding.
    if (Media::SvgDocument::canLoadFile(figure.path)) {
        return true;
    }
    figure.path.clear();
    // Entry 1, or the first entry of a list without one.
    figure.index = figure.list->containsValue(1) ? 1 : figure.list->getFirstValue();
    if (const auto& post = effectHooks().postStatusMessage) {
        post(L"このファイルには対応していません");
    }
    return false;
}

bool FigureLoad::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    // The first path alone decides; further files of the same drop are not looked at.
    return !paths.empty() && Media::SvgDocument::isSvgFile(paths.front());
}

std::shared_ptr<EffectBase> FigureLoad::create()
{
    return std::make_shared<FigureLoad>();
}

void FigureLoad::createResource()
{
    registerLayerDropFile(L"図形オブジェクト", *this, figure.filter);
}

}  // namespace Effect

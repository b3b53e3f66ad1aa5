/*
 * Cuts margins off the four sides of a picture and lets the user drag them with handles. An
 * ordinary picture becomes a smaller one, whose centre is corrected unless moveCenter is set. The
 * frame buffer keeps its size and has the margins painted with the scene's background instead.
 * anchorPass places one handle on the middle of each edge, and anchorEvent turns a drag of such a
 * handle back into a change of the matching margin.
 */
#include "effect/filter/ClipFilter.h"

#include <array>

#include "effect/AnchorEffectBase.h"
#include "effect/OperationTable.h"
#include "media/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/AnchorItemParam.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"anchorPass", true}, {"filterVideo", true}, {"anchorEvent", true}};
constexpr OperationTable kOperations{"Effect::ClipFilter", kRows};

// Whole pixels. marginsAt fills this by position, so the order of the fields must match its list.
struct Margins {
    std::int32_t top;
    std::int32_t bottom;
    std::int32_t left;
    std::int32_t right;
};

}  // namespace

ClipFilter::ClipFilter() : EffectBase(L"クリッピング", EffectKind::Filter, EffectMedia::Video, L"クリッピング")
{
    declareOperations(kOperations);
    filterObject = true;
}

ClipFilter::~ClipFilter() = default;

std::shared_ptr<EffectBase> ClipFilter::create()
{
    return std::make_shared<ClipFilter>();
}

namespace {

Margins marginsAt(const ClipFilter& clip, const Render::RenderVideoTargetObject& context)
{
    return {EffectItemNumber::roundToUnit(clip.top.getValue(context)),
            EffectItemNumber::roundToUnit(clip.bottom.getValue(context)),
            EffectItemNumber::roundToUnit(clip.left.getValue(context)),
            EffectItemNumber::roundToUnit(clip.right.getValue(context))};
}

}  // namespace

std::unique_ptr<Media::ResourceBuffer> ClipFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                               std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const Margins m = marginsAt(*this, context);
    if (m.top == 0 && m.bottom == 0 && m.left == 0 && m.right == 0) {
        return std::move(image);
    }
    const auto width = static_cast<std::int64_t>(image->width);
    const auto height = static_cast<std::int64_t>(image->height);
    // Signed 64-bit arithmetic lets margins wider than the picture come out negative, to be caught
    // below, instead of wrapping.
    const std::int64_t keptWidth = width - m.left - m.right;
    const std::int64_t keptHeight = height - m.top - m.bottom;
    if (context.frameBuffer) {
        std::array<float, 4> colour{0.0f, 0.0f, 0.0f, 0.0f};
        if (context.scene != nullptr) {
            const auto& b = context.scene->background;
            // Colour is multiplied by alpha: a background of (1, 0.5, 0) at alpha 0.5 is painted
            // as (0.5, 0.25, 0, 0.5). Without a scene the margins become transparent.
            colour = {b[0] * b[3], b[1] * b[3], b[2] * b[3], b[3]};
        }
        // Margins that meet or cross leave nothing to keep, so the whole buffer takes the
        // background and the strips below can rely on a kept area.
        if (keptWidth <= 0 || keptHeight <= 0) {
            image->clear(colour.data());
            return std::move(image);
        }
        const auto w = static_cast<std::int32_t>(width);
        const auto h = static_cast<std::int32_t>(height);
        // The strips overlap at the corners, which does no harm since all four write the same
        // colour.
        image->clearRect(colour.data(), 0, 0, m.left, h);
        image->clearRect(colour.data(), 0, 0, w, m.top);
        image->clearRect(colour.data(), w - m.right, 0, w, h);
        image->clearRect(colour.data(), 0, h - m.bottom, w, h);
        return std::move(image);
    }
    // Off the frame buffer a fully clipped picture is reported as null, so the caller has to
    // expect no picture.
    if (keptWidth <= 0 || keptHeight <= 0) {
        return nullptr;
    }
    // The negative offset moves the kept part to the origin: 100 pixels with left 10 and right 30
    // leave 60, shifted by -10.
    auto kept = image->createClipped(static_cast<std::uint32_t>(keptWidth), static_cast<std::uint32_t>(keptHeight),
                                     -m.left, -m.top);
    // With left 10 and right 30 the middle of the kept part lies 10 pixels left of the old middle,
    // and subtracting (10 - 30) / 2 raises the centre by 10 to make up for it. Equal margins
    // change nothing.
    if (!moveCenter.value) {
        // The kept pixels stay where they were on the screen.
        context.view.centre[0] -= static_cast<float>(m.left - m.right) / 2.0f;
        context.view.centre[1] -= static_cast<float>(m.top - m.bottom) / 2.0f;
    }
    return kept;
}

void ClipFilter::anchorPass(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height)
{
    if (!AnchorEffectBase::isFocused(context) || !AnchorEffectBase::collectsAnchorsOf(*this, context)) {
        return;
    }
    const std::shared_ptr<EffectBase> entry = AnchorEffectBase::entryOf(*this, context);
    const Platform::Math::Matrix matrix = AnchorEffectBase::worldView(context, context.getOutputView());
    // Handle positions are measured from the middle of the picture, so the edges lie at plus and
    // minus half the size.
    const float w = static_cast<float>(width) / 2.0f;
    const float h = static_cast<float>(height) / 2.0f;
    // On the frame buffer the image keeps its size: the edges lie inside it by the margins.
    Margins m{0, 0, 0, 0};
    if (context.frameBuffer) {
        m = marginsAt(*this, context);
    }
    // On a frame buffer 200 wide, a left margin of 20 puts this handle at x = -80, and a right
    // margin of 30 puts the opposite one at 70.
    addNumberItemAnchor(context, entry, left, {static_cast<float>(m.left) - w, 0.0f, 0.0f}, matrix, leftHandle);
    addNumberItemAnchor(context, entry, top, {0.0f, static_cast<float>(m.top) - h, 0.0f}, matrix, topHandle);
    addNumberItemAnchor(context, entry, right, {w - static_cast<float>(m.right), 0.0f, 0.0f}, matrix, rightHandle);
    addNumberItemAnchor(context, entry, bottom, {0.0f, h - static_cast<float>(m.bottom), 0.0f}, matrix,
                        bottomHandle);
}

bool ClipFilter::anchorEvent(Anchor::AnchorItemParam& record, std::int32_t)
{
    if (record.event != 1) {
        return false;
    }
    const auto object = record.object.lock();
    // The object may be gone by the time the drag arrives; the event then counts as handled and
    // changes nothing.
    if (!object) {
        return true;
    }
    const Platform::Math::Vector4 p = record.mousePoint();
    const double dx = p.x - record.position.x;
    const double dy = p.y - record.position.y;
    bool changed = false;
    // Moving right widens the left margin and narrows the right one, hence the opposite signs: a
    // drag of 5 adds 5 here and -5 there. The vertical pair works alike. The flags are tested one
    // by one, so a record carrying several handles changes each of them.
    if ((record.flags & leftHandle) != 0) {
        changed |= left.addValueAtSection(*object, record.index, dx);
    }
    if ((record.flags & rightHandle) != 0) {
        changed |= right.addValueAtSection(*object, record.index, -dx);
    }
    if ((record.flags & topHandle) != 0) {
        changed |= top.addValueAtSection(*object, record.index, dy);
    }
    if ((record.flags & bottomHandle) != 0) {
        changed |= bottom.addValueAtSection(*object, record.index, -dy);
    }
    // The stored position follows the mouse only when a margin took the movement. Otherwise the
    // next event still measures from the old position, and the distance dragged so far is not
    // lost.
    if (changed) {
        record.position = p;
    }
    return true;
}

}  // namespace Effect

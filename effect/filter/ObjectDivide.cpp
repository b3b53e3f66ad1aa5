/*
 * Cuts the image into a grid and draws each cell as an object of its own. filterVideo first
 * multiplies the context's instance index and count, then walks the grid row by row, copying each
 * cell into a new buffer and passing it to drawPiece, which runs it on a copy of the context and
 * advances the index. The numbering has to come before the first piece, because every copy takes
 * its index from the context. A null result tells the caller that no image is left to carry on
 * with.
 */
#include "effect/filter/ObjectDivide.h"

#include "effect/OperationTable.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::ObjectDivide", kRows};

std::int32_t wrappedProduct(std::int32_t a, std::int32_t b)
{
    // Unsigned multiplication wraps modulo 2^32, whereas an overflowing signed product would be
    // undefined behaviour.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

}  // namespace

ObjectDivide::ObjectDivide() : EffectBase(L"オブジェクト分割", EffectKind::Filter, EffectMedia::Video, L"配置")
{
    declareOperations(kOperations);
}

ObjectDivide::~ObjectDivide() = default;

std::shared_ptr<EffectBase> ObjectDivide::create()
{
    return std::make_shared<ObjectDivide>();
}

void ObjectDivide::numberPieces(Render::RenderVideoTargetObject& context, std::int32_t count)
{
    // Instance 1 of 2 split into 6 pieces starts at index 6 of 12, so its pieces take 6 to 11 and
    // stay clear of 0 to 5, which belong to instance 0.
    context.instanceIndex = wrappedProduct(context.instanceIndex, count);
    context.instanceCount = wrappedProduct(context.instanceCount, count);
}

void ObjectDivide::drawPiece(Render::RenderVideoTargetObject& context, const EffectBase& self,
                             std::unique_ptr<Media::ResourceBuffer> piece, float dx, float dy)
{
    // The shift is made on a copy, so offsets do not add up from one piece to the next.
    Render::RenderVideoTargetObject copy = context;
    copy.view.position[0] += dx;
    copy.view.position[1] += dy;
    piece = copy.applyFilterVideo(std::move(piece), &self, &context);
    if (piece && copy.view.target != nullptr) {
        copy.outputVideo(*copy.view.target, std::move(piece));
    }
    // Counted on the original context, since the next piece is copied from there; it counts even
    // if the filters returned no image.
    ++context.instanceIndex;
}

void ObjectDivide::endPieces(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height)
{
    context.splitPicture = true;
    context.callOutputAnchors(width, height);
}

std::unique_ptr<Media::ResourceBuffer> ObjectDivide::filterVideo(Render::RenderVideoTargetObject& context,
                                                                 std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const std::int32_t cols = EffectItemNumber::roundToUnit(columns.getValue(context));
    const std::int32_t rowCount = EffectItemNumber::roundToUnit(rows.getValue(context));
    const auto w = static_cast<std::int64_t>(image->width);
    const auto h = static_cast<std::int64_t>(image->height);
    numberPieces(context, wrappedProduct(rowCount, cols));
    for (std::int32_t r = 0; r < rowCount; ++r) {
        // Taking both edges from the same formula leaves no gap or overlap: a height of 10 in 3
        // rows has edges 0, 3, 6 and 10, so the rows are 3, 3 and 4 high.
        const std::int64_t y0 = r * h / rowCount;
        const std::int64_t th = (r + 1) * h / rowCount - y0;
        for (std::int32_t c = 0; c < cols; ++c) {
            const std::int64_t x0 = c * w / cols;
            const std::int64_t tw = (c + 1) * w / cols - x0;
            if (tw <= 0 || th <= 0) {
                // More pieces than pixels: no buffer of no pixels, but the piece keeps its number.
                ++context.instanceIndex;
                continue;
            }
            auto piece = std::make_unique<Media::ResourceBuffer>(static_cast<std::uint32_t>(tw),
                                                                 static_cast<std::uint32_t>(th));
            piece->copyFromRegion(*image, static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
                                  static_cast<std::uint32_t>(tw), static_cast<std::uint32_t>(th));
            // Distance from the centre of the whole to the centre of the piece: with w 100, tw 25
            // and x0 75 it is -37.5 + 75 = 37.5.
            drawPiece(context, *this, std::move(piece), static_cast<float>(tw - w) / 2.0f + static_cast<float>(x0),
                      static_cast<float>(th - h) / 2.0f + static_cast<float>(y0));
        }
    }
    endPieces(context, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
    return nullptr;
}

}  // namespace Effect

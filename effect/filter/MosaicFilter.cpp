/*
 * Turns an image into blocks of one colour in three shader passes: average down the columns,
 * average along the rows, then enlarge the small picture back to the original size. filterVideo
 * derives the grid's origin and cell counts once and hands matching offsets to all three passes,
 * so they must change together. The enlarging shaders come from a CommonResource that
 * createResource builds or shareResource takes from another instance, and one of the two has to
 * run before a frame with a cell of 2 or more.
 */
#include "effect/filter/MosaicFilter.h"

#include <cstdint>

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::MosaicFilter", kRows};

}  // namespace

MosaicFilter::CommonResource::CommonResource()
{
    loadFilterShader(plain, "mosaicShader");
    loadFilterShader(tile, "mosaicTileShader");
}

MosaicFilter::CommonResource::~CommonResource() = default;

MosaicFilter::MosaicFilter() : EffectBase(L"モザイク", EffectKind::Filter, EffectMedia::Video, L"加工")
{
    declareOperations(kOperations);
    filterObject = true;
}

MosaicFilter::~MosaicFilter() = default;

std::shared_ptr<EffectBase> MosaicFilter::create()
{
    return std::make_shared<MosaicFilter>();
}

void MosaicFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void MosaicFilter::shareResource(EffectBase& prototype)
{
    // The reference cast throws std::bad_cast for a prototype of another class. A prototype
    // without resources leaves this instance without them too.
    common = dynamic_cast<MosaicFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> MosaicFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                 std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const std::int32_t a = EffectItemNumber::roundToUnit(size.getValue(context));
    // A cell of one pixel changes nothing, so the image goes back untouched and no resources are
    // needed.
    if (a < 2) {
        return std::move(image);
    }
    requireFilterResource(common.get(), "Effect::MosaicFilter::filterVideo");
    // Read before the passes: image is replaced by pictures of other sizes, and the last pass
    // needs the original one.
    const std::uint32_t width = image->width;
    const std::uint32_t height = image->height;
    const auto cell = static_cast<std::uint32_t>(a);
    // The grid is centred: the partial cells at opposite sides have the same size.
    const auto ox = static_cast<std::int32_t>((width % (2 * cell)) / 2);
    // Taking the remainder over two cells keeps an even number of whole cells, so a grid line runs
    // through the centre. For height 100 and cell 12, 100 % 24 = 4 gives oy = 2: 2 + 8 x 12 + 2 =
    // 100.
    const auto oy = static_cast<std::int32_t>((height % (2 * cell)) / 2);
    // Two more than the whole cells, for the partial ones at both edges: width 100 and cell 12
    // give 8 + 2 = 10.
    const std::uint32_t columns = width / cell + 2;
    const std::uint32_t rows = height / cell + 2;
    Resource::ShaderSet& set = *Resource::ShaderResources::get().set;
    // Cell 0 starts one cell before the first grid line, at 2 - 12 = -10 in the example, so it
    // takes in the partial cell at the edge.
    const std::int32_t rowStep[2] = {a, oy - a};
    image = replacePass(std::move(image), set.boxAverageYShader, rowStep, sizeof rowStep, width, rows);
    const std::int32_t columnStep[2] = {a, ox - a};
    image = replacePass(std::move(image), set.boxAverageXShader, columnStep, sizeof columnStep, columns, rows);
    // The same origin seen from the image: pixel 0 lies a - ox = 10 pixels into cell 0, which
    // undoes the offset of the reductions.
    const float enlarge[3] = {static_cast<float>(a - ox), static_cast<float>(a - oy), static_cast<float>(a)};
    return replacePass(std::move(image), tile.value ? common->tile : common->plain, enlarge, sizeof enlarge, width,
                       height);
}

}  // namespace Effect

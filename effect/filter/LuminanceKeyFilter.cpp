/*
 * Makes parts of an image transparent according to their luminance, in a single shader pass. The
 * selected mode and two scaled luminance values form the constants, and replacePass turns the
 * incoming image into the result. Only the shader is kept in the shared CommonResource, which
 * createResource loads or shareResource takes from a prototype.
 */
#include "effect/filter/LuminanceKeyFilter.h"

#include <cstdint>

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::LuminanceKeyFilter", kRows};

// The field order is the shader's input layout, so it can't change on this side alone.
struct Constant {
    std::int32_t type;
    float offset;
    float range;
};

}  // namespace

LuminanceKeyFilter::CommonResource::CommonResource()
{
    loadFilterShader(key, "luminanceKeyShader");
}

LuminanceKeyFilter::LuminanceKeyFilter()
    : EffectBase(L"ルミナンスキー", EffectKind::Filter, EffectMedia::Video, L"抽出")
{
    declareOperations(kOperations);
}

LuminanceKeyFilter::~LuminanceKeyFilter() = default;

std::shared_ptr<EffectBase> LuminanceKeyFilter::create()
{
    return std::make_shared<LuminanceKeyFilter>();
}

const System::SelectList& LuminanceKeyFilter::modeList()
{
    // Built on the first call and kept until the program ends, so every instance can refer to the
    // same list. The numbers reach the shader as its type; renumbering an entry changes which
    // branch it selects.
    static const System::SelectList list{{0, L"暗い部分を透過"}, {1, L"明るい部分を透過"},
                                         {2, L"明暗部分を透過"}, {3, L"明暗部分を透過(補間無し)"},
                                         {4, L"基準部分を透過"}, {5, L"基準部分を透過(補間無し)"}};
    return list;
}

void LuminanceKeyFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void LuminanceKeyFilter::shareResource(EffectBase& prototype)
{
    // The cast throws std::bad_cast for a prototype of another class; an empty common is passed on
    // as it is.
    common = dynamic_cast<LuminanceKeyFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> LuminanceKeyFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                       std::unique_ptr<Media::ResourceBuffer>&& image)
{
    requireFilterResource(common.get(), "Effect::LuminanceKeyFilter::filterVideo");
    // Dividing by 4096 maps the item's scale to 0 to 1 luminance: the defaults 2048 and 512 become
    // 0.5 and 0.125.
    const Constant constant{mode.value, static_cast<float>(baseLuminance.getValue(context) / 4096.0),
                            static_cast<float>(luminanceRange.getValue(context) / 4096.0)};
    return replacePass(std::move(image), common->key, &constant, sizeof constant, image->width, image->height);
}

}  // namespace Effect

/*
 * Makes pixels near a chosen key colour transparent in two passes. createKeyMap turns the key and
 * the tolerances into constants and draws a map the size of the source; filterVideo then runs a
 * final shader on the picture together with that map. The second pass reuses the constants the
 * first one left in the shared resource, so nothing may rewrite them in between. createKeyMap can
 * also be called alone, for the map only.
 */
#include "effect/filter/ChromaKeyFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}, {"createKeyMap", true}};
constexpr OperationTable kOperations{"Effect::ChromaKeyFilter", kRows};

}  // namespace

ChromaKeyFilter::CommonResource::CommonResource()
{
    loadFilterShader(keyMap, "chromaKeyMapShader");
    loadFilterShader(final, "chromaKeyShader");
    loadFilterShader(finalBorder, "chromaKeyBorderShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

ChromaKeyFilter::CommonResource::~CommonResource() = default;

ChromaKeyFilter::ChromaKeyFilter() : EffectBase(L"クロマキー", EffectKind::Filter, EffectMedia::Video, L"抽出")
{
    declareOperations(kOperations);
}

ChromaKeyFilter::~ChromaKeyFilter() = default;

std::shared_ptr<EffectBase> ChromaKeyFilter::create()
{
    return std::make_shared<ChromaKeyFilter>();
}

void ChromaKeyFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void ChromaKeyFilter::shareResource(EffectBase& prototype)
{
    // Takes shared ownership of the prototype's shaders and constants; a prototype of another
    // class makes the cast throw std::bad_cast.
    common = dynamic_cast<ChromaKeyFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> ChromaKeyFilter::createKeyMap(Media::ResourceBuffer& source,
                                                                     const Media::ColorF& key, float hueRange,
                                                                     float saturationRange, std::int32_t border,
                                                                     bool colorCorrect, bool transparencyCorrect)
{
    requireFilterResource(common.get(), "Effect::ChromaKeyFilter::createKeyMap");
    const Yuv yuv = yuvOf(key.r, key.g, key.b);
    auto& c = common->constantData;
    // std::atan2(0, 0) is 0: a grey key measures hues from the hue 0 direction.
    c.keyH = static_cast<float>(std::atan2(yuv.v, yuv.u) / std::numbers::pi);
    // The distance from grey in the UV plane. The floor of 0.001 keeps it above 0 for a grey key,
    // whose U and V are both 0.
    c.keyS = std::max(std::hypot(yuv.u, yuv.v), 0.001f);
    c.lenH = hueRange / 256.0f;
    // The tolerance scales with the key's own saturation: a range of 96 and a keyS of 0.4 give
    // 0.15. The hue tolerance does not scale, and 16 is 0.0625 for every key.
    c.lenS = saturationRange * c.keyS / 256.0f;
    c.keyU = yuv.u;
    c.keyV = yuv.v;
    c.range = border;
    // The reciprocal of the pixel count of a square reaching border to each side: 1 for border 0,
    // 1/9 for 1, 1/289 for 8.
    c.divie = 1.0f / static_cast<float>((2 * border + 1) * (2 * border + 1));
    c.correct = colorCorrect ? 1.0f : 0.0f;
    // Inverted on purpose of the constant: 0 with the correction on, 1 with it off, the opposite
    // of correct above.
    c.transparent = transparencyCorrect ? 0.0f : 1.0f;
    auto map = std::make_unique<Media::ResourceBuffer>(source.width, source.height);
    constantPass(*map, common->keyMap, common->constant0, &c, source);
    return map;
}

std::unique_ptr<Media::ResourceBuffer> ChromaKeyFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                    std::unique_ptr<Media::ResourceBuffer>&& image)
{
    // Without a chosen key nothing is keyed out, and the picture goes on as it came.
    if (keyColor.unset) {
        return std::move(image);
    }
    // The key is the stored colour: an expanded colour does not reach the keys.
    const Media::ColorF key = keyColor.getColor(nullptr);
    const std::int32_t r = EffectItemNumber::roundToUnit(border.getValue(context));
    auto map = createKeyMap(*image, key, static_cast<float>(hueRange.getValue(context)),
                            static_cast<float>(saturationRange.getValue(context)), r, colorCorrect.value,
                            transparencyCorrect.value);
    auto out = std::make_unique<Media::ResourceBuffer>(image->width, image->height);
    // Passes the constants just filled by createKeyMap, so the map has to be made first. The
    // border variant runs only from a rounded border of 1 up.
    constantPass(*out, r >= 1 ? common->finalBorder : common->final, common->constant0, &common->constantData,
                 *image, map.get());
    return out;
}

}  // namespace Effect

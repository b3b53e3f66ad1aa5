/*
 * Flips the image and inverts its colours or alpha in up to three shader passes, chosen by the
 * effect's checks. filterVideo threads one buffer through them in a fixed order, remap, colour,
 * then alpha, each pass taking the buffer and giving back its replacement. The shaders sit in a
 * CommonResource that createResource builds on one instance and shareResource hands to others, so
 * one of the two has to run before a filterVideo call with a check on. With no check on, the image
 * comes back as it was.
 */
#include "effect/filter/BasicInvert.h"

#include <cstdint>

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::BasicInvert", kRows};

struct RemapConstant {
    std::int32_t offset[2];
    std::int32_t step[2];
};

struct ColorConstant {
    float offset;
    float step;
    float invert;
    // Brings the three floats from 12 to 16 bytes, the unit in which Direct3D constant buffers are
    // sized.
    float reserved;
};

}  // namespace

BasicInvert::CommonResource::CommonResource()
{
    loadFilterShader(remap, "remapShader");
    loadFilterShader(invertColor, "invertColorShader");
    loadFilterShader(invertAlpha, "invertAlphaShader");
}

BasicInvert::BasicInvert() : EffectBase(L"反転", EffectKind::Filter, EffectMedia::Video, L"基本効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

BasicInvert::~BasicInvert() = default;

std::shared_ptr<EffectBase> BasicInvert::create()
{
    return std::make_shared<BasicInvert>();
}

void BasicInvert::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void BasicInvert::shareResource(EffectBase& prototype)
{
    // The cast to a reference throws std::bad_cast when prototype is another kind of effect.
    common = dynamic_cast<BasicInvert&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> BasicInvert::filterVideo(Render::RenderVideoTargetObject&,
                                                                std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const std::uint32_t w = image->width;
    const std::uint32_t h = image->height;
    if (flipHorizontal.value || flipVertical.value || invertLuminance.value || invertHue.value || invertAlpha.value) {
        requireFilterResource(common.get(), "Effect::BasicInvert::filterVideo");
    }
    if (flipHorizontal.value || flipVertical.value) {
        RemapConstant c{{0, 0}, {1, 1}};
        if (flipHorizontal.value) {
            // At w = 4 this gives offset 3 and step -1, so offset + step * x runs 3, 2, 1, 0 for x
            // from 0 to 3.
            c.offset[0] = static_cast<std::int32_t>(w) - 1;
            c.step[0] = -1;
        }
        if (flipVertical.value) {
            c.offset[1] = static_cast<std::int32_t>(h) - 1;
            c.step[1] = -1;
        }
        image = replacePass(std::move(image), common->remap, &c, sizeof c, w, h);
    }
    if (invertLuminance.value || invertHue.value) {
        ColorConstant c{0.0f, 1.0f, 1.0f, 0.0f};
        if (invertLuminance.value) {
            // Turns offset + step * v into 1 - v, so 0.25 gives 0.75; hue alone keeps the neutral
            // 0 and 1.
            c.offset = 1.0f;
            c.step = -1.0f;
        }
        if (invertHue.value) {
            c.invert = -1.0f;
        }
        image = replacePass(std::move(image), common->invertColor, &c, sizeof c, w, h);
    }
    if (invertAlpha.value) {
        image = replacePass(std::move(image), common->invertAlpha, nullptr, 0, w, h);
    }
    return std::move(image);
}

}  // namespace Effect

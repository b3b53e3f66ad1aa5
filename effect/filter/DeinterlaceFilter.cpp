/*
 * Runs one shader pass that rebuilds an image's rows by the selected method. filterVideo passes
 * the method number straight to the shader as its only constant and asks for an output of the
 * input's size. CommonResource therefore holds just the shader, made by createResource or taken
 * over from a prototype by shareResource.
 */
#include "effect/filter/DeinterlaceFilter.h"

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ResourceBuffer.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::DeinterlaceFilter", kRows};

}  // namespace

DeinterlaceFilter::CommonResource::CommonResource()
{
    loadFilterShader(shader, "deinterlaceShader");
}

DeinterlaceFilter::CommonResource::~CommonResource() = default;

DeinterlaceFilter::DeinterlaceFilter()
    : EffectBase(L"インターレース解除", EffectKind::Filter, EffectMedia::Video, L"加工")
{
    declareOperations(kOperations);
    filterObject = true;
}

DeinterlaceFilter::~DeinterlaceFilter() = default;

std::shared_ptr<EffectBase> DeinterlaceFilter::create()
{
    return std::make_shared<DeinterlaceFilter>();
}

const System::SelectList& DeinterlaceFilter::methodList()
{
    // These numbers reach the shader unchanged, so renumbering an entry means changing the shader
    // too.
    static const System::SelectList list{{0, L"奇数"}, {1, L"偶数"}, {2, L"二重化"}};
    return list;
}

void DeinterlaceFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void DeinterlaceFilter::shareResource(EffectBase& prototype)
{
    // Shares the prototype's shader instead of loading it again; a prototype of another type makes
    // the cast throw.
    common = dynamic_cast<DeinterlaceFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> DeinterlaceFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                      std::unique_ptr<Media::ResourceBuffer>&& image)
{
    requireFilterResource(common.get(), "Effect::DeinterlaceFilter::filterVideo");
    const std::int32_t type = method.value;
    // The size is read before the call, because the order in which arguments are evaluated is
    // unspecified and the image may already have been moved from.
    const std::uint32_t width = image->width;
    const std::uint32_t height = image->height;
    return replacePass(std::move(image), common->shader, &type, sizeof type, width, height);
}

}  // namespace Effect

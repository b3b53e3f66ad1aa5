#pragma once

#include "core/SelectList.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemSelect.h"
#include "media/PixelShader.h"

namespace Effect {

// "インターレース解除": rebuilds the rows of one field.
class DeinterlaceFilter final : public EffectBase {
public:
    DeinterlaceFilter();
    ~DeinterlaceFilter() override;

    // The row pass; its type goes through the built-in set's shared constants.
    struct CommonResource {
        CommonResource();
        ~CommonResource();
        Media::PixelShader shader;
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    // Always a new image of the input's size.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    static const System::SelectList& methodList();

    EffectItemSelect method{items, L"解除方法", 0, methodList()};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect

#include "effect/filter/ImageComposite.h"

#include "effect/NotBuilt.h"

namespace Effect {

ImageComposite::ImageComposite() : MoveXYAnchorEffect(L"画像合成", EffectKind::Filter, EffectMedia::Video, L"加工")
{
    image.notifyChange = true;
    filterObject = true;
}

ImageComposite::~ImageComposite() = default;

std::shared_ptr<EffectBase> ImageComposite::create()
{
    return std::make_shared<ImageComposite>();
}

void ImageComposite::preInputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::ImageComposite::preInputVideo");
}

std::unique_ptr<Media::ResourceBuffer> ImageComposite::filterVideo(Render::RenderVideoTargetObject&,
                                                                   std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::ImageComposite::filterVideo");
}

void ImageComposite::updateItemVisibility()
{
    notBuilt("Effect::ImageComposite::updateItemVisibility");
}

bool ImageComposite::onEffectEvent(EffectEvent&)
{
    notBuilt("Effect::ImageComposite::onEffectEvent");
}

bool ImageComposite::usesReferenceScene(Edit::Scene&)
{
    notBuilt("Effect::ImageComposite::usesReferenceScene");
}

bool ImageComposite::getReferenceSceneTime(Edit::Scene&, std::int32_t, double&)
{
    notBuilt("Effect::ImageComposite::getReferenceSceneTime");
}

std::int32_t ImageComposite::getReferenceSceneIndex()
{
    notBuilt("Effect::ImageComposite::getReferenceSceneIndex");
}

bool ImageComposite::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>&)
{
    notBuilt("Effect::ImageComposite::acceptsFileExtension");
}

bool ImageComposite::anchorEvent(Anchor::AnchorItemParam&, std::int32_t)
{
    notBuilt("Effect::ImageComposite::anchorEvent");
}

const System::SelectList& ImageComposite::compositeModeList()
{
    static const System::SelectList list{{0, L"前方から合成"},
                                         {1, L"後方から合成"},
                                         {2, L"色情報を上書き"},
                                         {3, L"輝度をアルファ値として上書き"},
                                         {4, L"輝度をアルファ値として乗算"}};
    return list;
}

}  // namespace Effect

#include "effect/filter/CameraOption.h"

#include "effect/NotBuilt.h"

namespace Effect {

CameraOption::CameraOption()
    : EffectBase(L"カメラ制御オプション", EffectKind::Filter, EffectMedia::Video, L"カメラ制御")
{
}

CameraOption::~CameraOption() = default;

std::shared_ptr<EffectBase> CameraOption::create()
{
    return std::make_shared<CameraOption>();
}

std::unique_ptr<Media::ResourceBuffer> CameraOption::filterVideo(Render::RenderVideoTargetObject&,
                                                                 std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::CameraOption::filterVideo");
}

const System::SelectList& CameraOption::orientationList()
{
    static const System::SelectList list{{0, L"標準"},
                                         {3, L"カメラの方を向く"},
                                         {2, L"カメラの方を向く(縦横方向のみ)"},
                                         {1, L"カメラの方を向く(横方向のみ)"}};
    return list;
}

}  // namespace Effect

/*
 * Changes how an object is placed in view rather than its pixels. filterVideo writes two item
 * values into the context's view and hands the same picture on, so it needs no shader resource.
 */
#include "effect/filter/CameraOption.h"

#include "effect/OperationTable.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::CameraOption", kRows};

}  // namespace

CameraOption::CameraOption()
    : EffectBase(L"カメラ制御オプション", EffectKind::Filter, EffectMedia::Video, L"カメラ制御")
{
    declareOperations(kOperations);
}

CameraOption::~CameraOption() = default;

std::unique_ptr<Media::ResourceBuffer> CameraOption::filterVideo(Render::RenderVideoTargetObject& context,
                                                          std::unique_ptr<Media::ResourceBuffer>&& image)
{
    // Both fields are overwritten, not merged, so a later instance working on the same context
    // replaces these values.
    context.view.hideBackFaces = hideBackFace.value;
    context.view.billboard = orientation.value;
    return std::move(image);
}

std::shared_ptr<EffectBase> CameraOption::create()
{
    return std::make_shared<CameraOption>();
}

const System::SelectList& CameraOption::orientationList()
{
    // The first number of each entry is what reaches view.billboard, and it does not follow the
    // display order: the second entry stores 3. Reordering entries is harmless, renumbering is
    // not. Being static, the list is built once and outlives every reference to it.
    static const System::SelectList list{{0, L"標準"},
                                         {3, L"カメラの方を向く"},
                                         {2, L"カメラの方を向く(縦横方向のみ)"},
                                         {1, L"カメラの方を向く(横方向のみ)"}};
    return list;
}

}  // namespace Effect

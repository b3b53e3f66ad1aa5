#include "effect/filter/ImageComposite.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", false}, {"filterVideo", false}, {"usesReferenceScene", false}, {"getReferenceSceneTime", false},
    {"getReferenceSceneIndex", false}, {"anchorEvent", false}, {"onEffectEvent", false},
    {"acceptsFileExtension", false}, {"updateItemVisibility", false}
};
constexpr OperationTable kOperations{"Effect::ImageComposite", kRows, &MoveXYAnchorEffect::operationTable};

}  // namespace

ImageComposite::ImageComposite() : MoveXYAnchorEffect(L"画像合成", EffectKind::Filter, EffectMedia::Video, L"加工")
{
    declareOperations(kOperations);
    image.notifyChange = true;
    filterObject = true;
}

ImageComposite::~ImageComposite() = default;

std::shared_ptr<EffectBase> ImageComposite::create()
{
    return std::make_shared<ImageComposite>();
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

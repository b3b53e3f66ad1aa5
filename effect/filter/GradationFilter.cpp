#include "effect/filter/GradationFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}, {"anchorEvent", false}};
constexpr OperationTable kOperations{"Effect::GradationFilter", kRows, &MoveXYAnchorEffect::operationTable};

}  // namespace

GradationFilter::GradationFilter()
    : MoveXYAnchorEffect(L"グラデーション", EffectKind::Filter, EffectMedia::Video, L"色調整")
{
    declareOperations(kOperations);
    filterObject = true;
}

GradationFilter::~GradationFilter() = default;

std::shared_ptr<EffectBase> GradationFilter::create()
{
    return std::make_shared<GradationFilter>();
}

const System::SelectList& GradationFilter::blendModeList()
{
    static const System::SelectList list{{0, L"通常"},       {1, L"加算"},         {2, L"減算"},     {3, L"乗算"},
                                         {4, L"スクリーン"}, {5, L"オーバーレイ"}, {6, L"比較(明)"}, {7, L"比較(暗)"},
                                         {8, L"輝度"},       {9, L"色差"},         {10, L"陰影"},    {11, L"明暗"},
                                         {12, L"差分"}};
    return list;
}

const System::SelectList& GradationFilter::shapeList()
{
    static const System::SelectList list{{0, L"線形"}, {1, L"円形"}, {2, L"矩形"}, {3, L"凸形"}};
    return list;
}

}  // namespace Effect

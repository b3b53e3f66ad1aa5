#include "effect/object/OutputShaderEffect.h"

namespace Effect {

OutputShaderEffect::~OutputShaderEffect() = default;

const System::SelectList& OutputShaderEffect::getBlendList()
{
    static const System::SelectList list{
        {0, L"通常"},     {1, L"加算"},     {2, L"減算"},     {3, L"乗算"},     {4, L"スクリーン"},
        {5, L"オーバーレイ"}, {6, L"比較(明)"}, {7, L"比較(暗)"}, {8, L"輝度"},     {9, L"色差"},
        {10, L"陰影"},    {11, L"明暗"},    {12, L"差分"},
    };
    return list;
}

}  // namespace Effect

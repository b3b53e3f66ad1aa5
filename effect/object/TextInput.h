#pragma once

#include "core/SelectList.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemCheckButton.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemFontSelect.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelectButton.h"
#include "effect/item/EffectItemText.h"
#include "effect/script/ScriptEffect.h"

namespace Effect {

// "テキスト": the input of text objects.
class TextInput final : public ScriptEffect {
public:
    TextInput();
    ~TextInput() override;

    // Values of "文字装飾" and "文字揃え".
    static const System::SelectList& getDecorationList();
    static const System::SelectList& getAlignmentList();

    // The text itself while it is short and plain, else its start made one line; the
    // effect's name for an empty text.
    std::wstring getDisplayName() override;
    // Every event may have changed the text: the shown name is made again.
    bool onEffectEvent(EffectEvent& event) override;
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;
    void updateItemVisibility() override;
    std::shared_ptr<EffectBase> create() override;
    // The timeline's file-drop handler for its files.
    void createResource() override;

    EffectItemNumber size{items, L"サイズ", 40.0, 1.0, 1000.0, 0.01};
    EffectItemNumber spacing{items, L"字間", 0.0, -500.0, 500.0, 0.01};
    EffectItemNumber lineSpacing{items, L"行間", 0.0, -500.0, 500.0, 0.01};
    EffectItemNumber speed{items, L"表示速度", 0.0, 0.0, 100.0, 0.01};
    EffectItemFontSelect font{items, L"フォント", nullptr};
    EffectItemColor color{items, L"文字色", 0xFF, 0xFF, 0xFF};
    EffectItemColor decorationColor{items, L"影・縁色", 0x00, 0x00, 0x00};
    EffectItemSelectButton decoration{items, L"文字装飾", 0, getDecorationList(), 0.0f, 0.4f};
    EffectItemSelectButton alignment{items, L"文字揃え", 0, getAlignmentList(), 0.4f, 0.8f};
    EffectItemCheckButton bold{items, L"B", false, 0.8f, 0.9f};
    EffectItemCheckButton italic{items, L"I", false, 0.9f, 1.0f};
    EffectItemText text{items, L"テキスト", L""};
    EffectItemCheck separateObjects{items, L"文字毎に個別オブジェクト", false, true};
    EffectItemCheck autoScroll{items, L"自動スクロール", false, true};
    EffectItemCheck onMovementPath{items, L"移動座標上に表示", false, true};
    EffectItemCheck fitLength{items, L"オブジェクトの長さを自動調節", false, true};

    // The display name of a text, as getDisplayName shows a non-empty one.
    static std::wstring shortenText(const std::wstring& text);

private:
    std::wstring displayName_;
    bool displayNameValid_ = false;
};

}  // namespace Effect

#pragma once

#include "core/SelectList.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemCheckButton.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemFontSelect.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelectButton.h"
#include "effect/item/EffectItemText.h"
#include "effect/script/ScriptEffect.h"
#include "media/TextDraw.h"

#include <array>
#include <functional>

namespace Effect {

// "テキスト": the input of text objects.
class TextInput final : public ScriptEffect {
public:
    TextInput();
    ~TextInput() override;

    // Values of "文字装飾" and "文字揃え".
    static const System::SelectList& getDecorationList();
    static const System::SelectList& getAlignmentList();

    // The expanded text drawn with its settings; with "文字毎に個別オブジェクト" every
    // character is drawn through the object's output instead and nothing is returned.
    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject& context) override;
    // The text itself while it is short and plain, else its start made one line; the
    // effect's name for an empty text.
    std::wstring getDisplayName() override;
    // Kind 1 and 7 forget the shown name; kind 1 on "文字毎に個別オブジェクト" rebuilds the
    // rows; kinds 1, 4 and 5 fit the object's length; kind 2 loads a dropped text file.
    bool onEffectEvent(EffectEvent& event) override;
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;
    void updateItemVisibility() override;
    std::shared_ptr<EffectBase> create() override;
    // The engine of the script blocks and the timeline's file-drop handler for its files.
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
    EffectItemCheck fitToText{items, L"オブジェクトの長さを自動調節", false, true};

    // The display name of a text, as getDisplayName shows a non-empty one.
    static std::wstring shortenText(const std::wstring& text);

    // The text with every script block "<?code?>" replaced by what its code gave to
    // mes ("<?=x?>" runs "mes(x)"). run gets the code of each distinct block in order
    // and answers one result each; a failed block is logged and gives nothing.
    using BlockRunner = std::function<std::vector<TextScriptResult>(const std::vector<std::string>& blocks)>;
    static std::wstring expandText(const std::wstring& text, const BlockRunner& run);

    // What auto scrolling keeps of a drawn text of width × height at u of d seconds:
    // vertical text loses columns on the right, one line columns on the left, several
    // lines rows at the top. Empty (width or height 0) once the cut reaches the size.
    struct Region {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
    };
    static Region scrollRegion(std::int32_t width, std::int32_t height, bool vertical, bool severalLines, double u,
                               double d);

    // How one character part is placed: the layout's size and alignment, and for
    // "移動座標上に表示" the object's position at a fraction of its life.
    struct PartFrame {
        double width = 0.0;
        double height = 0.0;
        std::int32_t alignment = 0;
        double rate = 30.0;
        double scale = 1.0;
        bool onPath = false;
        std::function<std::array<double, 2>(double fraction)> pathPosition;
    };
    // The context a part is drawn with, from a copy of the object's.
    static void placePart(Render::RenderVideoTargetObject& part, const Media::TextDraw::PartsObject& object,
                          const PartFrame& frame);

    // Seconds from the first shown character until the last is shown with the values of
    // the first points; 0 for an empty text.
    double getDisplayTime();
    // Sets the object's length to the time the text needs to appear (after kind 1, 4 or 5).
    bool fitLength(EffectEvent& event);

private:
    // The settings of the effect at the context's time, the first points without one.
    std::unique_ptr<Media::TextDraw> makeDraw(const std::u16string& text, const std::u16string& family,
                                              const Render::RenderVideoTargetObject* context, double seconds);
    std::wstring expandScript(Render::RenderVideoTargetObject& context);
    void drawParts(Render::RenderVideoTargetObject& context, Media::TextDraw& draw);
    bool loadTextFile(EffectEvent& event);

    std::wstring displayName_;
    bool displayNameValid_ = false;
};

}  // namespace Effect

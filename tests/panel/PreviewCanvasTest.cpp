// The preview canvas's handles under the real mouse dispatcher: layout on paint, drags that
// reach the effect, and the handles' tooltips.
#include "panel/preview/PreviewVideoControl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ServiceWidgetFixture.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "panel/preview/PreviewControl.h"
#include "platform/draw/Bitmap.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "render/AnchorItemParam.h"

namespace preview_canvas_test {

using Anchor::AnchorItem;
using Anchor::AnchorItemParam;
using ServiceWidgetTest::ServiceWidgetFixture;

// Stands in for a real effect at the receiving end of a handle drag. It keeps a copy of each event
// record, and on event 1 it moves its X value, which gives the undo test something to restore.
class CanvasEffect final : public Effect::EffectBase {
public:
    CanvasEffect(const wchar_t* name, std::uint8_t kind) : EffectBase(name, kind, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<CanvasEffect>(name, kind); }
    bool anchorEvent(AnchorItemParam& record, std::int32_t) override
    {
        events.push_back(record);
        if (record.event == 1) {
            // Adds dx to the current value, so dx has to be the movement since the last event and
            // not since the press. Five drag steps of 8 thus end at 40.
            x.points = {x.points.front() + record.dx};
        }
        return false;
    }

    // Hands itself to the base's item list, which is constructed before this member.
    Effect::EffectItemNumber x{items, L"X", 0.0, -100000.0, 100000.0, 1.0};
    std::vector<AnchorItemParam> events;
};

// Builds one object on layer 2 with an input, a filter and an output effect, and a preview whose
// canvas the tests fill with handles by hand.
class PreviewCanvasTest : public ServiceWidgetFixture {
public:
    void SetUp() override
    {
        ServiceWidgetFixture::SetUp();
        // The undo service starts before the edit service, and TearDown ends them the other way
        // round.
        undo_ = std::make_unique<System::Singleton<Undo::UndoService>>();
        edit_ = std::make_unique<System::Singleton<Edit::EditService>>();
        auto& layers = scene().layers;
        const std::size_t at = layers.addObject(2, 0, 90);
        object = layers.getEntry(2).objects[at];
        input = std::make_shared<CanvasEffect>(L"図形", Effect::EffectKind::Input);
        output = std::make_shared<CanvasEffect>(L"標準描画", Effect::EffectKind::Output);
        filter = std::make_shared<CanvasEffect>(L"ぼかし", Effect::EffectKind::Filter);
        // The order matters for the tooltips: an output point is labelled with the object's input,
        // found through this list.
        object->effects.list = {input, filter, output};
        // The preview gets the address of zoom, which is 0 here and so means fit to the window.
        // The 320 x 180 frame below is then shown at twice its size.
        preview = std::make_unique<Component::PreviewControl>(&zoom, &list(), 0, 0, 640, 360);
        preview->setBitmap(std::make_unique<Platform::Draw::Bitmap>(320, 180));
    }
    void TearDown() override
    {
        // The preview and the object are let go before the services they were used with.
        preview.reset();
        object.reset();
        edit_.reset();
        undo_.reset();
        ServiceWidgetFixture::TearDown();
    }

    Edit::Scene& scene() { return *edit_->getInstance()->getCurrentScene(); }

    // Adds a handle straight to the canvas. x and y run from -1 to 1 across the frame with y
    // pointing up, so 0, 0 is the centre. The reference is to the stored handle, so a test can
    // read the points that a later paint fills in.
    AnchorItem& add(std::int32_t kind, float x, float y, std::uint32_t flags,
                    const std::shared_ptr<Effect::EffectBase>& effect)
    {
        AnchorItem item;
        item.kind = kind;
        item.flags = flags;
        item.screen = {x, y, 0.5f, 1.0f};
        item.object = object;
        item.effect = effect;
        return preview->canvas->anchors.add(std::move(item));
    }

    std::int32_t zoom = 0;
    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<CanvasEffect> input;
    std::shared_ptr<CanvasEffect> output;
    std::shared_ptr<CanvasEffect> filter;
    std::unique_ptr<Component::PreviewControl> preview;

private:
    std::unique_ptr<System::Singleton<Undo::UndoService>> undo_;
    std::unique_ptr<System::Singleton<Edit::EditService>> edit_;
};

TEST_F(PreviewCanvasTest, AZoomLaysTheHandlesOutAgainAtTheNextPaint)
{
    const AnchorItem& item = add(9, 0.5f, 0.5f, 0x8000, filter);
    auto& canvas = *preview->canvas;
    canvas.procPaint();
    ASSERT_EQ(item.screenPoints.size(), 1u);
    // Fitted, the 320 x 180 frame fills the 640 x 360 canvas.
    EXPECT_FLOAT_EQ(item.screenPoints[0].x, 480.0f);
    EXPECT_FLOAT_EQ(item.screenPoints[0].y, 90.0f);
    preview->setZoom(100);
    // At 100 % the frame is 320 x 180 with its corner at (160, 90). The handle lies three quarters
    // across and one quarter down: 160 + 240 = 400 and 90 + 45 = 135.
    canvas.procPaint();
    EXPECT_FLOAT_EQ(item.screenPoints[0].x, 400.0f);
    EXPECT_FLOAT_EQ(item.screenPoints[0].y, 135.0f);
    // Two paints, still one entry: each layout must replace the pickable handles, not add to them.
    ASSERT_EQ(canvas.pickable.size(), 1u);
}

TEST_F(PreviewCanvasTest, AMouseDragThroughTheDispatcherIsOneUndoStep)
{
    add(7, 0.0f, 0.0f, 0x8000, filter);
    // A handle gets its screen points during a paint, so without this the pointer would find
    // nothing at the centre.
    preview->canvas->procPaint();
    move(320, 180);
    // The move before the press is what picks the handle. The qualified name selects the member of
    // the AnchorControl base.
    ASSERT_NE(preview->canvas->AnchorControl::hovered.item, nullptr);
    press(320, 180);
    // Five steps of (8, -4) lead from (320, 180) to (360, 160), where the button is released.
    for (int step = 1; step <= 5; ++step) {
        move(320 + step * 8, 180 - step * 4);
    }
    release(360, 160);
    ASSERT_GE(filter->events.size(), 2u);
    // The effect hears event 2 first, then event 1 for the movement. mouseX and mouseY count from
    // the press, unlike dx, so the last record holds the full (40, -20).
    EXPECT_EQ(filter->events.front().event, 2);
    const AnchorItemParam& last = filter->events.back();
    EXPECT_EQ(last.event, 1);
    EXPECT_EQ(last.mouseX, 40);
    EXPECT_EQ(last.mouseY, -20);
    EXPECT_EQ(filter->x.points.front(), 40);
    EXPECT_EQ(preview->canvas->dragState, 0);
    auto* undo = System::Singleton<Undo::UndoService>::getInstance();
    ASSERT_TRUE(undo->canUndo());
    // One undo takes back the whole drag, and nothing is left to undo: the five steps must not
    // have been recorded one by one.
    undo->undo();
    EXPECT_EQ(filter->x.points.front(), 0);
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(PreviewCanvasTest, TooltipTextsNameTheHandleAndItsEffect)
{
    scene().layers.getEntry(2).layer->name = L"背景";
    struct Case {
        const char* what;
        std::int32_t kind;
        std::int32_t index;
        std::uint32_t flags;
        std::shared_ptr<CanvasEffect> effect;
        std::wstring objectName;
        std::wstring text;
    };
    // The kind picks the text, and within it the flags or the point index pick the variant: adding
    // 0x400000 turns the corner handle's zoom text into the size text, and adding 0x100000 adds
    // the second line. Points show the layer and then a name. For input and output that is the
    // object's own name or else the input effect's, while a filter's point keeps the filter's name
    // even when the object has one.
    const std::vector<Case> cases = {
        {"rotation ring", 5, 0, 0x8000, output, L"",
         L"ドラッグ : 縦横軸回転\nAlt+ドラッグ : 奥行き軸回転\nAlt+ダブルクリック : 正面に向ける"},
        {"corner handle, zoom", 6, 0, 0x8000, output, L"", L"ドラッグ : 拡大率の変更"},
        {"corner handle, size", 6, 0, 0x408000, output, L"", L"ドラッグ : サイズの変更"},
        {"corner handle, size and depth turn", 6, 0, 0x508000, output, L"",
         L"ドラッグ : サイズの変更\nAlt+ドラッグ : Z軸回転の変更"},
        {"clipping button", 1, 200000000, 0x68000, output, L"", L"クリッピングオブジェクトの視覚化"},
        {"camera button", 1, 200000001, 0x68000, output, L"",
         L"カメラ制御の視点モードを切り替え\n緑色:カメラ視点\n白色:カメラ視点(編集不可)\n灰色:編集用視点(自由移動)"},
        {"output point names the input", 9, 0, 0x8000, output, L"", L"背景 : 図形"},
        {"input point with an object name", 9, 0, 0x8000, input, L"看板", L"背景 : 看板"},
        {"a filter's point names the filter", 7, 0, 0x8000, filter, L"看板", L"背景 : ぼかし"},
        {"not interactive", 9, 0, 0, filter, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        object->name = c.objectName;
        AnchorItem item;
        item.kind = c.kind;
        item.point = c.index;
        item.flags = c.flags;
        item.object = object;
        item.effect = c.effect;
        EXPECT_EQ(Component::PreviewVideoControl::toolTipText(item), c.text);
    }
    // A handle of a deleted object shows none.
    AnchorItem item;
    item.kind = 9;
    item.flags = 0x8000;
    item.object = object;
    item.effect = output;
    // A layer of -1 marks the object as deleted. The same handle on layer 2 gave a text in the
    // table above, so the empty result comes from this alone.
    object->layer = -1;
    EXPECT_EQ(Component::PreviewVideoControl::toolTipText(item), L"");
    // The layer list still holds the object at layer 2, so its number is put back before the
    // teardown.
    object->layer = 2;
}

}  // namespace preview_canvas_test

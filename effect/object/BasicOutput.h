/*
 * Holds the items that place, turn, scale and blend a drawn object, and declares the operations
 * that turn them into a view and draw the object. Each item is constructed with the shared items
 * list, and the two group items tie three tracks together by address, so the tracks are declared
 * before their group.
 */
#pragma once

#include "effect/item/EffectItemGroupLabel.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/object/MoveRotateEffect.h"
#include "effect/object/OutputShaderEffect.h"

namespace Effect {

// A forward declaration is enough, since a static member may be declared with an incomplete type.
class OperationTable;

// The standard drawing of an object: position, centre, rotation, zoom,
// transparency and blend mode. Only its two outputs can be created.
class BasicOutput : public MoveRotateEffect, public OutputShaderEffect {
public:
    BasicOutput(const wchar_t* name, std::uint8_t media);
    ~BasicOutput() override;

    static const OperationTable operationTable;

    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override;
    void outputVideo(Render::RenderVideoTargetObject& context, Media::RenderBuffer& target,
                     std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemGroupLabel drawLabel{items, L"描画"};
    EffectItemNumber x{items, L"X", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber y{items, L"Y", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber z{items, L"Z", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumberGroup position{items, L"Group", {&x, &y, &z}};
    EffectItemNumber centerX{items, L"中心X", 0.0, -5000.0, 5000.0, 0.01};
    EffectItemNumber centerY{items, L"中心Y", 0.0, -5000.0, 5000.0, 0.01};
    EffectItemNumber centerZ{items, L"中心Z", 0.0, -5000.0, 5000.0, 0.01};
    EffectItemNumber rotationX{items, L"X軸回転", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber rotationY{items, L"Y軸回転", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber rotationZ{items, L"Z軸回転", 0.0, -3600.0, 3600.0, 0.01};
    // The order is fixed: RotationTracks reads members 0, 1 and 2 of a linked group as the X, Y
    // and Z angles.
    EffectItemNumberGroup rotation{items, L"Group2", {&rotationX, &rotationY, &rotationZ}};
    // A percentage: 100 is scale 1, 50 is half size, and 0 scales the object to nothing.
    EffectItemNumber zoom{items, L"拡大率", 100.0, 0.0, 10000.0, 0.001};
    EffectItemNumber aspect{items, L"縦横比", 0.0, -100.0, 100.0, 0.001};
    // Runs opposite to the view's alpha: 0 leaves it as it is, 100 makes it 0.
    EffectItemNumber alpha{items, L"透明度", 0.0, 0.0, 100.0, 0.01};
    EffectItemSelect blend{items, L"合成モード", 0, getBlendList()};
};

}  // namespace Effect

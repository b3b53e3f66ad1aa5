#pragma once

#include <cstdint>

#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemGroupLabel.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/object/MoveEffect.h"
#include "effect/object/OutputShaderEffect.h"

namespace Effect {

// "パーティクル出力": draws the object's picture as a stream of particles over its life.
class ParticleOutput final : public MoveEffect, public OutputShaderEffect {
public:
    ParticleOutput();
    ~ParticleOutput() override;

    EffectDefine* getDefaultInputEffect() override;
    std::shared_ptr<EffectBase> create() override;
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override;
    void outputVideo(Render::RenderVideoTargetObject& context, Media::RenderBuffer& target,
                     std::unique_ptr<Media::ResourceBuffer>&& image) override;

    // Only the newest particles of a frame count, at most this many.
    static constexpr std::int64_t maxParticles = 10000;
    // What every random value of an object's particles starts from: its layer and start frame.
    static std::int64_t randomBase(std::int32_t layer, std::int32_t start);
    // The frame's particles, newest first, as the context's new vertex list: each a copy of
    // the template (the context's list, else a width x height quad about the origin) placed
    // in the emitter's space. False when there is nothing to draw.
    bool emitParticles(Render::RenderVideoTargetObject& context, std::uint32_t width, std::uint32_t height);

    EffectItemGroupLabel particleLabel{items, L"パーティクル"};
    EffectItemNumber x{items, L"X", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber y{items, L"Y", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber z{items, L"Z", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumberGroup position{items, L"Group", {&x, &y, &z}};
    EffectItemNumber rate{items, L"出力頻度", 20.0, 0.0, 500.0, 0.1};
    EffectItemNumber velocity{items, L"出力速度", 400.0, 0.0, 20000.0, 0.1};
    EffectItemNumber acceleration{items, L"加速度", 0.0, -20000.0, 20000.0, 0.1};
    EffectItemNumber direction{items, L"出力方向", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber spread{items, L"拡散角度", 30.0, 0.0, 360.0, 0.01};
    EffectItemNumber transparency{items, L"透過率", 0.0, 0.0, 100.0, 0.01};
    EffectItemNumber transparencySpeed{items, L"透過速度", 0.0, -200.0, 200.0, 0.01};
    EffectItemNumber zoom{items, L"拡大率", 100.0, 0.0, 10000.0, 0.001};
    EffectItemNumber zoomSpeed{items, L"拡大速度", 0.0, -1000.0, 1000.0, 0.001};
    EffectItemNumber angle{items, L"回転角", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber angleSpeed{items, L"回転速度", 0.0, -10.0, 10.0, 0.01};
    EffectItemNumber gravity{items, L"重力", 0.0, -2000.0, 2000.0, 0.01};
    EffectItemNumber lifetime{items, L"生存時間", 0.0, 0.0, 600.0, 0.1};
    EffectItemNumber stopBefore{items, L"出力終了調整", 0.0, 0.0, 600.0, 0.1};
    EffectItemSelect blend{items, L"合成モード", 0, getBlendList()};
    EffectItemCheck randomOrigin{items, L"移動範囲の座標からランダムに出力", false, true};
    EffectItemCheck directionAlongPath{items, L"出力方向の基準を移動方向にする", false, true};
    EffectItemCheck angleAlongPath{items, L"回転角の基準を移動方向にする", false, true};
    EffectItemCheck randomRotation3D{items, L"3Dランダム回転", false, true};
};

}  // namespace Effect

// Shadow-map pass of coloured vertices: position by lightProjection, opacity = the colour's alpha x alpha.
#include "ObjectVertex.hlsli"
#include "LightProjection.hlsli"

struct ColorShadowOutput {
    float4 pos : SV_Position;
    float opacity : COLOR0;
};

ColorShadowOutput main(float3 position : POSITION, float4 color : COLOR)
{
    ColorShadowOutput o;
    o.pos = transformed(lightProjection, position);
    o.opacity = color.a * alpha;
    return o;
}

// Shadow-map pass of textured vertices: position by lightProjection, opacity = COLOR x alpha.
#include "ObjectVertex.hlsli"
#include "LightProjection.hlsli"

ShadowOutput main(float3 position : POSITION, float2 uv : TEXUV, float opacity : COLOR)
{
    ShadowOutput o;
    o.pos = transformed(lightProjection, position);
    o.uv = uv;
    o.opacity = opacity * alpha;
    return o;
}

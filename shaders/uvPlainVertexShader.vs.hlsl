// Textured vertices (Media::XYZ_UV): position by projection, uv passed, opacity = COLOR x alpha.
#include "ObjectVertex.hlsli"

UvOutput main(float3 position : POSITION, float2 uv : TEXUV, float opacity : COLOR)
{
    UvOutput o;
    o.pos = transformed(projection, position);
    o.uv = uv;
    o.opacity = opacity * alpha;
    return o;
}

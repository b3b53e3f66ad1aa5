// Edge extraction, colour edges: the gradients of Y, Cb and Cr added.
#include "YuvSpace.hlsli"

#define Value float3
float3 valueOf(float4 t)
{
    return yuvOf(t.rgb);
}
float gradientLength(float3 gx, float3 gy)
{
    float3 g = sqrt(gx * gx + gy * gy);
    return g.x + g.y + g.z;
}
#include "EdgeLines.hlsli"

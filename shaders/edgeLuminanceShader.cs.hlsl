// Edge extraction, luminance edges.
#include "YuvSpace.hlsli"

#define Value float
float valueOf(float4 t)
{
    return lumaOf(t.rgb);
}
float gradientLength(float gx, float gy)
{
    return sqrt(gx * gx + gy * gy);
}
#include "EdgeLines.hlsli"

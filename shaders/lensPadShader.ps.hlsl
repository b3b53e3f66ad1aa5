// The picture set margin texels into a larger frame, so that the lens blur's taps need no bounds
// test: 0 outside the picture, or with clampEdge the nearest edge texel. With base above 0 the
// forward exponential pass is taken on the way: rgb = e^(saturate(rgb) x base + 1).
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    int margin;
    int clampEdge;
    float base;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos) - int2(margin, margin);
    int2 q = clamp(p, int2(0, 0), texelCount(texture0) - 1);
    float4 t = loadTexel(texture0, q);
    float4 e = base > 0.0 ? float4(exp(saturate(t.rgb) * base + 1.0), t.a) : t;
    return clampEdge != 0 || all(p == q) ? e : float4(0.0, 0.0, 0.0, 0.0);
}

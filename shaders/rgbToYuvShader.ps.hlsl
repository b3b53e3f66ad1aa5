// v = T clamped to 0..1; each channel i = dot(v, row i of transform) + offset[i].
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer Constant : register(b0)
{
    row_major float4x4 transform;
    float4 offset;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    float4 v = saturate(readTexel(texture0, pixelOf(pos)));
    return float4(dot(v, transform[0]), dot(v, transform[1]), dot(v, transform[2]), dot(v, transform[3])) + offset;
}

// rgb = e^(clamp(T.rgb, 0, 1) x base + 1); a = T.a.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    float base;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    float4 t = readTexel(texture0, pixelOf(pos));
    return float4(exp(saturate(t.rgb) * base + 1.0), t.a);
}

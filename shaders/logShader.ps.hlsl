// rgb = max((ln(T.rgb) - 1) x baseInverse, 0); a = T.a. Below e (outside the picture reads 0)
// the inverse would be negative, down to -inf, a dark halo in the blur's margins.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    float baseInverse;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    float4 t = readTexel(texture0, pixelOf(pos));
    return float4(max((log(t.rgb) - 1.0) * baseInverse, 0.0), t.a);
}

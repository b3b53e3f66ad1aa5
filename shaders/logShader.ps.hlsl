// rgb = (ln(T.rgb) - 1) x baseInverse; a = T.a.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    float baseInverse;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    float4 t = readTexel(texture0, pixelOf(pos));
    return float4((log(t.rgb) - 1.0) * baseInverse, t.a);
}

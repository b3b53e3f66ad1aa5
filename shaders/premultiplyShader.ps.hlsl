// rgb = T.rgb x T.a, a = T.a.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);

float4 main(float4 pos : SV_Position) : SV_Target
{
    float4 t = readTexel(texture0, pixelOf(pos));
    return float4(t.rgb * t.a, t.a);
}

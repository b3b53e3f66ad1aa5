// rgb = T.rgb, a = 1.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);

float4 main(float4 pos : SV_Position) : SV_Target
{
    return float4(readTexel(texture0, pixelOf(pos)).rgb, 1.0);
}

// every channel = min(T.a, max(channel, 0)).
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);

float4 main(float4 pos : SV_Position) : SV_Target
{
    float4 t = readTexel(texture0, pixelOf(pos));
    return min(t.a, max(t, 0.0));
}

// every channel clamped to 0..1.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);

float4 main(float4 pos : SV_Position) : SV_Target
{
    return saturate(readTexel(texture0, pixelOf(pos)));
}

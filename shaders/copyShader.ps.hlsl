// c = T(pixel).
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);

float4 main(float4 pos : SV_Position) : SV_Target
{
    return readTexel(texture0, pixelOf(pos));
}

// c = T(pixel + offset).
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    int2 offset;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    return readTexel(texture0, pixelOf(pos) + offset);
}

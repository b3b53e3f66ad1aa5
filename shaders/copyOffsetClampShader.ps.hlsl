// c = T(clamp(pixel + offset, 0, size - 1)) per axis.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    int2 offset;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    return readTexel(texture0, clamp(pixelOf(pos) + offset, int2(0, 0), texelCount(texture0) - 1));
}

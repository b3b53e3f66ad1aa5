// c = T(pixel x step + offset), per component.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    int2 offset;
    int2 step;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    return readTexel(texture0, pixelOf(pos) * step + offset);
}

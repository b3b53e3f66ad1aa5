// c = T(pixel + offset) x alpha.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    float alpha;
    int2 offset;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    return readTexel(texture0, pixelOf(pos) + offset) * alpha;
}

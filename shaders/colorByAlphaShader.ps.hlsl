// c = color x T(pixel).a.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer Constant : register(b0)
{
    float4 color;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    return color * readTexel(texture0, pixelOf(pos)).a;
}

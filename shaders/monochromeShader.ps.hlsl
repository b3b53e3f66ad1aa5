// Monochrome: the premultiplied YUV pulled toward the colour's YUV times alpha by level.
#include "TexelRead.hlsli"
#include "YuvSpace.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    float4 level;
    float3 yuv;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    float4 c = readTexel(texture0, pixelOf(pos));
    float3 p = yuvOf(c.rgb);
    float3 result = p + (yuv * c.a - p) * level.xyz;
    return float4(rgbOf(result), c.a);
}

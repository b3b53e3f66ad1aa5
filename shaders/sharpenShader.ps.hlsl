// Unsharp mask: rgb = min(max(I.rgb + (I.rgb - B.rgb) x level, 0), I.a), a = I.a, so the result stays premultiplied.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
Texture2D blurBuffer : register(t1);
cbuffer constant0 : register(b0)
{
    float level;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos);
    float4 i = readTexel(texture0, p);
    float4 b = readTexel(blurBuffer, p);
    return float4(min(max(i.rgb + (i.rgb - b.rgb) * level, 0.0), i.a), i.a);
}

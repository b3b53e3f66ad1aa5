// B = texture0(p), F = frameBuffer(p + offset): rgb = level x max(B.rgb, F.rgb x B.a), a = level x B.a.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
Texture2D frameBuffer : register(t1);
cbuffer constant0 : register(b0)
{
    int2 offset;
    float level;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos);
    float4 b = readTexel(texture0, p);
    float4 f = readTexel(frameBuffer, p + offset);
    return level * float4(max(b.rgb, f.rgb * b.a), b.a);
}

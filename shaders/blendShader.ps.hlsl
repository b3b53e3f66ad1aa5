// Blend mode `blend` of the source over a copy of the frame (frameBuffer), scaled by alpha.
#include "TexelRead.hlsli"
#include "ModeBlend.hlsli"

Texture2D texture0 : register(t0);
Texture2D frameBuffer : register(t1);

cbuffer constant0 : register(b0)
{
    int blend;
    float alpha;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos);
    float4 s = readTexel(texture0, p);
    float4 d = readTexel(frameBuffer, p);
    return blendMode(s, d, blend, alpha);
}

// Set 1, textured: soft depth test, one layer of transparency, depth of opaque fragments.
SamplerState sampler0 : register(s0);
Texture2D texture0 : register(t0);
RasterizerOrderedTexture2D<float> depthBuffer : register(u1);
RasterizerOrderedTexture2D<float4> transparentBuffer : register(u2);
RasterizerOrderedTexture2D<float> transparentDepthBuffer : register(u3);

#define OBJECT_DEPTH 1
#include "ObjectPixel.hlsli"

float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0, float opacity : COLOR0) : SV_Target
{
    float4 s = footprintSample(texture0, sampler0, uv);
    return depthOutput(s, opacity, pixelOf(pos), pos.z, kNoNormal);
}

// Set 2, textured: set 1 plus the normals of opaque and translucent fragments (negated on back faces).
SamplerState sampler0 : register(s0);
Texture2D texture0 : register(t0);
RasterizerOrderedTexture2D<float> depthBuffer : register(u1);
RasterizerOrderedTexture2D<float4> transparentBuffer : register(u2);
RasterizerOrderedTexture2D<float> transparentDepthBuffer : register(u3);
RasterizerOrderedTexture2D<float4> normalBuffer : register(u4);
RasterizerOrderedTexture2D<float4> normalTransparentBuffer : register(u5);

#define OBJECT_NORMAL 1
#include "ObjectPixel.hlsli"

float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0, float opacity : COLOR0, float4 normal : NORMAL0,
            bool front : SV_IsFrontFace) : SV_Target
{
    float4 s = footprintSample(texture0, sampler0, uv);
    float4 n = float4(front ? normal.xyz : -normal.xyz, shine);
    return depthOutput(s, opacity, pixelOf(pos), pos.z, n);
}

// Set 2, coloured: set 1 plus the normals of opaque and translucent fragments (negated on back faces).
RasterizerOrderedTexture2D<float> depthBuffer : register(u1);
RasterizerOrderedTexture2D<float4> transparentBuffer : register(u2);
RasterizerOrderedTexture2D<float> transparentDepthBuffer : register(u3);
RasterizerOrderedTexture2D<float4> normalBuffer : register(u4);
RasterizerOrderedTexture2D<float4> normalTransparentBuffer : register(u5);

#define OBJECT_NORMAL 1
#include "ObjectPixel.hlsli"

float4 main(float4 pos : SV_Position, float4 color : COLOR0, float4 normal : NORMAL0, bool front : SV_IsFrontFace)
    : SV_Target
{
    float4 n = float4(front ? normal.xyz : -normal.xyz, shine);
    return depthOutput(color, 1.0, pixelOf(pos), pos.z, n);
}

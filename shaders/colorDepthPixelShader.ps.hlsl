// Set 1, coloured: soft depth test, one layer of transparency, depth of opaque fragments.
RasterizerOrderedTexture2D<float> depthBuffer : register(u1);
RasterizerOrderedTexture2D<float4> transparentBuffer : register(u2);
RasterizerOrderedTexture2D<float> transparentDepthBuffer : register(u3);

#define OBJECT_DEPTH 1
#include "ObjectPixel.hlsli"

float4 main(float4 pos : SV_Position, float4 color : COLOR0) : SV_Target
{
    return depthOutput(color, 1.0, pixelOf(pos), pos.z, kNoNormal);
}

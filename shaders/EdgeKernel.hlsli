// Edge extraction: the Prewitt gradient of a value over the 3 x 3 neighbourhood, neighbours
// clamped to the picture; the edge strength past limit times ratio, in color, times the centre's alpha.
#ifndef EDGE_KERNEL_HLSLI
#define EDGE_KERNEL_HLSLI

#include "TexelRead.hlsli"
#include "YuvSpace.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    float4 color;
    float limit;
    float ratio;
};

float4 neighbour(int2 p, int i, int j)
{
    return texture0.Load(int3(clamp(p + int2(i, j), int2(0, 0), texelCount(texture0) - 1), 0));
}

// The gradient's length for each of up to four values of the neighbours.
float4 gradientLength(float4 values[9])
{
    float4 gx = (values[2] + values[5] + values[8]) - (values[0] + values[3] + values[6]);
    float4 gy = (values[6] + values[7] + values[8]) - (values[0] + values[1] + values[2]);
    return sqrt(gx * gx + gy * gy);
}

float4 edgeOutput(int2 p, float g)
{
    return color * saturate((g - limit) * ratio) * neighbour(p, 0, 0).a;
}

#endif

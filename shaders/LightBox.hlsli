// The light filter's box passes over 2 range + 1 texels, 0 outside the input.
#ifndef LIGHT_BOX_HLSLI
#define LIGHT_BOX_HLSLI
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    float4 color;
    int range;
    float divide;
};

// Sum of the texels from first to first + 2 range along step.
float4 boxSum(int2 first, int2 step)
{
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    for (int k = 0; k <= 2 * range; ++k) {
        sum += readTexel(texture0, first + k * step);
    }
    return sum;
}

// Sum of the alpha from first to first + 2 range along step; inverse sums 1 - alpha, 1 outside.
float alphaSum(int2 first, int2 step, bool inverse)
{
    float sum = 0.0;
    for (int k = 0; k <= 2 * range; ++k) {
        float a = readTexel(texture0, first + k * step).a;
        sum += inverse ? 1.0 - a : a;
    }
    return sum;
}

#endif

// The outline's coverage: the alpha around the matching source point, weighted by distance and
// taken as a smoothstep of its share of limit. Direct kernels read the source texels; sampled
// ones read a reduced copy bilinearly with taps step apart.
#ifndef BORDER_KERNEL_HLSLI
#define BORDER_KERNEL_HLSLI

#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);
cbuffer constant0 : register(b0)
{
    float4 color;
    float2 offset;
    float2 step;
    float2 ratio;
    int range;
    float inverseRange;
    float limit;
};

float outlineOf(float coverage)
{
    float e = saturate(coverage / limit);
    return e * e * (3.0 - 2.0 * e);
}

float directOutline(float4 pos)
{
    int2 q = pixelOf(pos) + int2(offset);
    float coverage = 0.0;
    for (int j = -range; j <= range; ++j) {
        for (int i = -range; i <= range; ++i) {
            float w = 1.0 - min((sqrt(float(i * i + j * j)) - 1.0) * inverseRange, 1.0);
            if (w > 0.0) {
                coverage += w * readTexel(texture0, q + int2(i, j)).a;
            }
        }
    }
    return outlineOf(coverage);
}

float sampledOutline(float4 pos)
{
    float2 uv = pos.xy * ratio + offset;
    float coverage = 0.0;
    for (int j = -range; j <= range; ++j) {
        for (int i = -range; i <= range; ++i) {
            float w = 1.0 - min((sqrt(float(i * i + j * j)) - 0.5) * inverseRange, 1.0);
            if (w > 0.0) {
                float2 tap = uv + float2(float(i + range) * step.x, float(j + range) * step.y);
                coverage += w * texture0.SampleLevel(sampler0, tap, 0.0).a;
            }
        }
    }
    return outlineOf(coverage);
}

#endif

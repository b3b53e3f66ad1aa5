// The outline's coverage: the alpha around the matching source point, weighted by distance and
// taken as a smoothstep of its share of limit. Direct kernels read the source texels; sampled
// ones read a reduced copy bilinearly with taps step apart.
#ifndef BORDER_KERNEL_HLSLI
#define BORDER_KERNEL_HLSLI

#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
// The alpha's least and greatest over each tile of BORDER_TILE x BORDER_TILE source texels.
Texture2D tiles : register(t2);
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
    // The sum of the direct kernel's weights.
    float weightSum;
};

#ifndef BORDER_TILE
#define BORDER_TILE 16
#endif

float outlineOf(float coverage)
{
    float e = saturate(coverage / limit);
    return e * e * (3.0 - 2.0 * e);
}

float directOutline(float4 pos)
{
    int2 q = pixelOf(pos) + int2(offset);
    // A kernel inside the source over tiles of one alpha covers that alpha times its weights.
    int2 low = q - int2(range, range);
    int2 high = q + int2(range, range);
    int2 size = texelCount(texture0);
    if (low.x >= 0 && low.y >= 0 && high.x < size.x && high.y < size.y) {
        int2 first = low / BORDER_TILE;
        int2 last = high / BORDER_TILE;
        float least = 1.0;
        float most = 0.0;
        for (int ty = first.y; ty <= last.y; ++ty) {
            for (int tx = first.x; tx <= last.x; ++tx) {
                float2 m = loadTexel(tiles, int2(tx, ty)).xy;
                least = min(least, m.x);
                most = max(most, m.y);
            }
        }
        if (least == most) {
            return outlineOf(least * weightSum);
        }
    }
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

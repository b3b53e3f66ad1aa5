// Glow streak: sampleNum texels forward along step and sampleNum - 1 backward along step x stepRatio,
// weighted s^2 (3 - 2s) with s = (N - i) / N, the weighted mean; texels at the integer part of their position.
// Tiles that reach no light (reach, from glowRayReach) are 0 without a tap.
#include "DirectionStep.hlsli"
#include "GlowTile.hlsli"

Texture2D reach : register(t1);

float rayWeight(int i)
{
    float s = saturate(float(sampleNum - i) / float(sampleNum));
    return s * s * (3.0 - 2.0 * s);
}

float4 main(float4 pos : SV_Position) : SV_Target
{
    if (reach.Load(int3(pixelOf(pos) >> kGlowTileShift, 0)).x == 0.0) {
        return float4(0.0, 0.0, 0.0, 0.0);
    }
    float2 p = pos.xy + offset;
    float4 sum = readTexel(texture0, int2(p));
    float total = 1.0;
    // Every tap lies on the segment between the two last ones: where both lie a texel inside the
    // light, so does every tap, and the reads go without bounds tests.
    float2 size = float2(texelCount(texture0));
    float2 far = p + float(sampleNum - 1) * step;
    float2 near = p - float(sampleNum - 1) * step * stepRatio;
    if (all(min(far, near) >= 1.0) && all(max(far, near) < size - 1.0)) {
        for (int i = 1; i < sampleNum; ++i) {
            float w = rayWeight(i);
            float2 forward = p + float(i) * step;
            float2 backward = p - float(i) * step * stepRatio;
            sum += w * (loadTexel(texture0, int2(forward)) + loadTexel(texture0, int2(backward)));
            total += 2.0 * w;
        }
        return sum / total;
    }
    for (int i = 1; i < sampleNum; ++i) {
        float w = rayWeight(i);
        float2 forward = p + float(i) * step;
        float2 backward = p - float(i) * step * stepRatio;
        sum += w * (readTexel(texture0, int2(forward)) + readTexel(texture0, int2(backward)));
        total += 2.0 * w;
    }
    return sum / total;
}

// Box passes of the blur: AXIS_X picks the horizontal axis, MODE the edge mode
// (0 grow: taps behind the pixel; 1 transparent outside; 2 repeat the edge).
#include "TexelRead.hlsli"

cbuffer constant0 : register(b0)
{
    int width;
    int height;
    int range;
    float divide;
};

int2 along(int2 lane, int pos)
{
#ifdef AXIS_X
    return int2(pos, lane.y);
#else
    return int2(lane.x, pos);
#endif
}

float4 tap(Texture2D tex, int2 lane, int pos)
{
#if MODE == 2
#ifdef AXIS_X
    pos = clamp(pos, 0, width - 1);
#else
    pos = clamp(pos, 0, height - 1);
#endif
#endif
    return readTexel(tex, along(lane, pos));
}

Texture2D src : register(t0);
RWTexture2D<float4> dst : register(u0);

// 64 lines side by side in a group, each thread walking a segment of its line with a running sum
// primed by the taps before its first output. Long enough that priming costs at most half a tap
// an output; BokashiFilter::segmentLength dispatches by the same rule.
int segmentLength()
{
    return max(32, 4 * range);
}

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
#ifdef AXIS_X
    int count = width;
    int lines = height;
    int2 lane = int2(0, int(id.x));
#else
    int count = height;
    int lines = width;
    int2 lane = int2(int(id.x), 0);
#endif
    if (int(id.x) >= lines) {
        return;
    }
    int first = int(id.y) * segmentLength();
    int last = min(first + segmentLength(), count);
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
#if MODE == 0
    for (int k = first - 2 * range; k < first; ++k) {
        sum += tap(src, lane, k);
    }
    for (int pos = first; pos < last; ++pos) {
        sum += tap(src, lane, pos);
        dst[along(lane, pos)] = sum * divide;
        sum -= tap(src, lane, pos - 2 * range);
    }
#else
    for (int k = first - range; k < first + range; ++k) {
        sum += tap(src, lane, k);
    }
    for (int pos = first; pos < last; ++pos) {
        sum += tap(src, lane, pos + range);
        dst[along(lane, pos)] = sum * divide;
        sum -= tap(src, lane, pos - range);
    }
#endif
}

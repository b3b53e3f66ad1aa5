// Box passes of the blur: AXIS_X picks the horizontal axis, MODE the edge mode
// (0 grow: taps behind the pixel; 1 transparent outside; 2 repeat the edge); per pixel,
// per line (COMPUTE_PASS) or per segment of a line (SEGMENT_PASS).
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

#ifdef SEGMENT_PASS
Texture2D src : register(t0);
RWTexture2D<float4> dst : register(u0);

// Below the line passes' size: 64 lines side by side in a group, each thread walking SEGMENT
// positions of its line with a running sum primed by the taps before its first output.
#define SEGMENT 32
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
    int first = int(id.y) * SEGMENT;
    int last = min(first + SEGMENT, count);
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
#elif defined(COMPUTE_PASS)
Texture2D src : register(t0);
RWTexture2D<float4> dst : register(u0);

// One thread walks its lane with a running sum.
[numthreads(1, 1, 1)]
void main(uint3 group : SV_GroupID)
{
    int2 lane = int2(group.xy);
#ifdef AXIS_X
    int count = width;
#else
    int count = height;
#endif
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
#if MODE == 0
    for (int pos = 0; pos < count; ++pos) {
        sum += tap(src, lane, pos);
        dst[along(lane, pos)] = sum * divide;
        sum -= tap(src, lane, pos - 2 * range);
    }
#else
    for (int k = -range; k < range; ++k) {
        sum += tap(src, lane, k);
    }
    for (int pos = 0; pos < count; ++pos) {
        sum += tap(src, lane, pos + range);
        dst[along(lane, pos)] = sum * divide;
        sum -= tap(src, lane, pos - range);
    }
#endif
}
#else
Texture2D texture0 : register(t0);

float4 main(float4 p : SV_Position) : SV_Target
{
    int2 lane = pixelOf(p);
#ifdef AXIS_X
    int pos = lane.x;
#else
    int pos = lane.y;
#endif
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
#if MODE == 0
    for (int k = 0; k <= 2 * range; ++k) {
        sum += tap(texture0, lane, pos - k);
    }
#else
    for (int k = -range; k <= range; ++k) {
        sum += tap(texture0, lane, pos + k);
    }
#endif
    return sum * divide;
}
#endif

// The light filter's box passes over 2 range + 1 texels as running sums, 0 outside the input:
// 64 lines side by side in a group, each thread walking a segment of its line, as BoxBlur.hlsli.
// AXIS_X picks the horizontal axis; GROW sums the taps behind the pixel, into an output 2 range
// longer, otherwise the taps around it. LIGHT_ALPHA sums the alpha (LIGHT_INVERSE 1 - alpha, 1
// outside) and writes the colour times the sum; otherwise all four channels are summed.
#include "TexelRead.hlsli"

Texture2D src : register(t0);
RWTexture2D<float4> dst : register(u0);
cbuffer constant0 : register(b0)
{
    float4 color;
    int range;
    float divide;
    int width;
    int height;
};

#ifdef LIGHT_ALPHA
#define SUM float
#define ZERO 0.0
#else
#define SUM float4
#define ZERO float4(0.0, 0.0, 0.0, 0.0)
#endif

int2 along(int2 lane, int pos)
{
#ifdef AXIS_X
    return int2(pos, lane.y);
#else
    return int2(lane.x, pos);
#endif
}

SUM tap(int2 lane, int pos)
{
    float4 t = readTexel(src, along(lane, pos));
#ifdef LIGHT_INVERSE
    return 1.0 - t.a;
#elif defined(LIGHT_ALPHA)
    return t.a;
#else
    return t;
#endif
}

void store(int2 lane, int pos, SUM sum)
{
#ifdef LIGHT_ALPHA
    dst[along(lane, pos)] = color * (divide * sum);
#else
    dst[along(lane, pos)] = divide * sum;
#endif
}

// As the filter dispatches: priming costs at most half a tap an output.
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
    SUM sum = ZERO;
#ifdef GROW
    for (int k = first - 2 * range; k < first; ++k) {
        sum += tap(lane, k);
    }
    for (int pos = first; pos < last; ++pos) {
        sum += tap(lane, pos);
        store(lane, pos, sum);
        sum -= tap(lane, pos - 2 * range);
    }
#else
    for (int k = first - range; k < first + range; ++k) {
        sum += tap(lane, k);
    }
    for (int pos = first; pos < last; ++pos) {
        sum += tap(lane, pos + range);
        store(lane, pos, sum);
        sum -= tap(lane, pos - range);
    }
#endif
}

// Both box passes of one axis of the blur in one: a box of radius rangeA, then one of rangeB,
// as running sums. AXIS_X picks the horizontal axis, MODE the edge mode (0 grow: the picture moved
// in by both radii; 1 transparent outside, the first box's values outside the line counting 0;
// 2 repeat the edge, of the taps and of the first box's values alike). TENT_VALUE and TENT_READ, when
// defined, pick what is summed of each texel (all four channels otherwise).
#include "TexelRead.hlsli"

#ifndef TENT_VALUE
#define TENT_VALUE float4
#define TENT_READ(texel) (texel)
#endif

cbuffer constant0 : register(b0)
{
    int width;
    int height;
    int rangeA;
    int rangeB;
    float divide;
};

Texture2D src : register(t0);
RWTexture2D<TENT_VALUE> dst : register(u0);

int2 along(int2 lane, int pos)
{
#ifdef AXIS_X
    return int2(pos, lane.y);
#else
    return int2(lane.x, pos);
#endif
}

int lineLength()
{
#ifdef AXIS_X
    return width;
#else
    return height;
#endif
}

// checked is false only where every position is known to lie inside the line: the bounds tests
// are then left out, the values being the same.
TENT_VALUE tap(int2 lane, int pos, bool checked)
{
#if MODE == 0
    pos -= rangeA + rangeB;
#elif MODE == 2
    if (checked) {
        pos = clamp(pos, 0, lineLength() - 1);
    }
#endif
    if (checked) {
        return TENT_READ(readTexel(src, along(lane, pos)));
    }
    return TENT_READ(src.Load(int3(along(lane, pos), 0)));
}

// The first box's sum at y, unscaled.
TENT_VALUE firstBox(int2 lane, int y)
{
#if MODE == 2
    y = clamp(y, 0, lineLength() - 1);
#endif
    TENT_VALUE sum = (TENT_VALUE)0.0;
    for (int k = -rangeA; k <= rangeA; ++k) {
        sum += tap(lane, y + k, true);
    }
    return sum;
}

// firstBox(y) - firstBox(y - 1).
TENT_VALUE firstBoxStep(int2 lane, int y, bool checked)
{
#if MODE == 2
    if (checked && (y < 1 || y > lineLength() - 1)) {
        return (TENT_VALUE)0.0;
    }
#endif
    return tap(lane, y + rangeA, checked) - tap(lane, y - rangeA - 1, checked);
}

// What the first box's value at y adds to the second box.
TENT_VALUE secondTap(TENT_VALUE first, int y, bool checked)
{
#if MODE == 1
    if (checked && (y < 0 || y >= lineLength())) {
        return (TENT_VALUE)0.0;
    }
#endif
    return first;
}

// One output at pos: both first-box sums and the second box's sum moved on by one.
void walkStep(int2 lane, int pos, inout TENT_VALUE lead, inout TENT_VALUE trail, inout TENT_VALUE sum, bool checked)
{
    lead += firstBoxStep(lane, pos + rangeB, checked);
    trail += firstBoxStep(lane, pos - rangeB - 1, checked);
    sum += secondTap(lead, pos + rangeB, checked) - secondTap(trail, pos - rangeB - 1, checked);
    dst[along(lane, pos)] = sum * divide;
}

// As BokashiFilter::tentSegmentLength: priming reads 2 rangeA + 4 rangeB + 3 taps, under a tap an output.
int segmentLength()
{
    return max(32, 4 * (rangeA + rangeB));
}

// 64 lines side by side in a group, each thread walking a segment of its line: the first box's
// running sums at the leading and the trailing end of the second box, whose running sum is written.
[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
#ifdef AXIS_X
    int lines = height;
    int2 lane = int2(0, int(id.x));
#else
    int lines = width;
    int2 lane = int2(int(id.x), 0);
#endif
    if (int(id.x) >= lines) {
        return;
    }
    int first = int(id.y) * segmentLength();
    int last = min(first + segmentLength(), lineLength());
    TENT_VALUE trail = firstBox(lane, first - rangeB - 2);
    TENT_VALUE lead = trail;
    TENT_VALUE sum = (TENT_VALUE)0.0;
    for (int y = first - rangeB - 1; y < first + rangeB; ++y) {
        lead += firstBoxStep(lane, y, true);
        sum += secondTap(lead, y, true);
    }
    // The outputs whose taps, from pos - rangeA - rangeB - 2 to pos + rangeA + rangeB, all lie inside
    // the source (and so their first-box positions inside the line) run without bounds tests.
#if MODE == 0
    int shift = rangeA + rangeB;
#else
    int shift = 0;
#endif
#ifdef AXIS_X
    int sourceLength = texelCount(src).x;
#else
    int sourceLength = texelCount(src).y;
#endif
    int inner = clamp(rangeA + rangeB + 2 + shift, first, last);
    int outer = clamp(sourceLength - rangeA - rangeB + shift, inner, last);
    for (int pos = first; pos < inner; ++pos) {
        walkStep(lane, pos, lead, trail, sum, true);
    }
    for (int pos = inner; pos < outer; ++pos) {
        walkStep(lane, pos, lead, trail, sum, false);
    }
    for (int pos = outer; pos < last; ++pos) {
        walkStep(lane, pos, lead, trail, sum, true);
    }
}

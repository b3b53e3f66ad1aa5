// Edge extraction: the Prewitt gradient of a value over the 3 x 3 neighbourhood, neighbours
// clamped to the picture; the edge strength past limit times ratio, in color, times the centre's
// alpha. The includer defines Value and valueOf (the value of a texel).
// Each thread walks a segment of a column down with the three rows around the pixel in hand, so
// that a pixel reads the three texels of one new row instead of nine.
#ifndef EDGE_LINES_HLSLI
#define EDGE_LINES_HLSLI

#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
RWTexture2D<float4> output0 : register(u0);
cbuffer constant0 : register(b0)
{
    float4 color;
    float limit;
    float ratio;
};

// Rows per thread; EdgeFilter dispatches by the same figure.
static const int kEdgeRows = 32;

// Of one row of the neighbourhood: right less left, and the sum of the three.
struct EdgeRow {
    Value across;
    Value sum;
    float alpha;
};

EdgeRow edgeRow(int left, int x, int right, int y, int lastRow)
{
    int row = clamp(y, 0, lastRow);
    Value l = valueOf(texture0.Load(int3(left, row, 0)));
    float4 centre = texture0.Load(int3(x, row, 0));
    Value c = valueOf(centre);
    Value r = valueOf(texture0.Load(int3(right, row, 0)));
    EdgeRow result;
    result.across = r - l;
    result.sum = l + c + r;
    result.alpha = centre.a;
    return result;
}

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    int2 size = texelCount(texture0);
    int x = int(id.x);
    if (x >= size.x) {
        return;
    }
    int first = int(id.y) * kEdgeRows;
    int last = min(first + kEdgeRows, size.y);
    int left = max(x - 1, 0);
    int right = min(x + 1, size.x - 1);
    EdgeRow above = edgeRow(left, x, right, first - 1, size.y - 1);
    EdgeRow here = edgeRow(left, x, right, first, size.y - 1);
    for (int y = first; y < last; ++y) {
        EdgeRow below = edgeRow(left, x, right, y + 1, size.y - 1);
        Value gx = above.across + here.across + below.across;
        Value gy = below.sum - above.sum;
        float g = gradientLength(gx, gy);
        output0[int2(x, y)] = color * saturate((g - limit) * ratio) * here.alpha;
        above = here;
        here = below;
    }
}

#endif

// A box of 2 range + 1 texels with a texel of weight frac beyond each end, as one running sum
// along each line, growing the line by grow on each side (edge mode 0; transparent outside).
// AXIS_X picks the horizontal axis. Taken twice per axis on a picture reduced to cells, it stands
// for a box of a width that is no whole number of cells.
#include "TexelRead.hlsli"

cbuffer constant0 : register(b0)
{
    int width;
    int height;
    int range;
    int grow;
    float frac;
    float divide;
};

Texture2D src : register(t0);
RWTexture2D<float4> dst : register(u0);

int2 along(int lane, int pos)
{
#ifdef AXIS_X
    return int2(pos, lane);
#else
    return int2(lane, pos);
#endif
}

float4 tap(int lane, int pos)
{
    return readTexel(src, along(lane, pos - grow));
}

// One thread a line: the reduced lines are short, and every output costs two reads, the texel
// entering the box beyond its far end and the one leaving it, which is the near end's next.
[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
#ifdef AXIS_X
    int lines = height;
    int length = width;
#else
    int lines = width;
    int length = height;
#endif
    int lane = int(id.x);
    if (lane >= lines) {
        return;
    }
    float4 inner = float4(0.0, 0.0, 0.0, 0.0);
    for (int k = -range; k <= range; ++k) {
        inner += tap(lane, k);
    }
    float4 near = tap(lane, -range - 1);
    float4 far = tap(lane, range + 1);
    for (int pos = 0; pos < length; ++pos) {
        dst[along(lane, pos)] = (inner + frac * (near + far)) * divide;
        float4 leaving = tap(lane, pos - range);
        inner += far - leaving;
        near = leaving;
        far = tap(lane, pos + range + 2);
    }
}

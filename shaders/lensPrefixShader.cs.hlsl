// The lens blur's row prefix sums: one thread a row and block, block k holding the LENS_SPAN sums of
// the texels from k x LENS_BLOCK, the first 0.
#include "TexelRead.hlsli"
#include "LensBlock.hlsli"

Texture2D texture0 : register(t0);
RWTexture2D<float4> output0 : register(u0);

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    int2 size = texelCount(texture0);
    int y = int(id.x);
    if (y >= size.y) {
        return;
    }
    int first = int(id.y) * LENS_BLOCK;
    int base = int(id.y) * LENS_SPAN;
    int count = min(LENS_SPAN - 1, size.x - first);
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    output0[int2(base, y)] = sum;
    int m = 0;
    for (; m < count; ++m) {
        sum += loadTexel(texture0, int2(first + m, y));
        output0[int2(base + m + 1, y)] = sum;
    }
    for (; m < LENS_SPAN - 1; ++m) {
        output0[int2(base + m + 1, y)] = sum;
    }
}

// The lens blur's row prefix sums: one thread a row, each block of LENS_BLOCK texels summed from 0
// into its LENS_BLOCK + 1 texels of the table.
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
    int blocks = (size.x + LENS_BLOCK - 1) / LENS_BLOCK;
    for (int k = 0; k < blocks; ++k) {
        int base = k * (LENS_BLOCK + 1);
        float4 sum = float4(0.0, 0.0, 0.0, 0.0);
        output0[int2(base, y)] = sum;
        for (int m = 0; m < LENS_BLOCK; ++m) {
            int x = k * LENS_BLOCK + m;
            if (x < size.x) {
                sum += loadTexel(texture0, int2(x, y));
            }
            output0[int2(base + m + 1, y)] = sum;
        }
    }
}

// The lens blur read from the kernel's runs: each row of the kernel split into runs of one weight,
// a run of one texel read as it is and a longer run as the difference of two row prefix sums.
// Taps are whole pixels as in LensKernel.hlsli; LENS_CLAMP repeats the edge, otherwise 0 outside.
// texture1: the row prefix sums in blocks of LENS_BLOCK texels, each block's LENS_BLOCK + 1 sums
// starting from 0, so that no sum carries a far texel's rounding. texture2: a row a kernel row,
// texel 0 the count of its runs, then (first column, column past the run, weight).
#include "TexelRead.hlsli"
#include "LensBlock.hlsli"

Texture2D texture0 : register(t0);
Texture2D texture1 : register(t1);
Texture2D texture2 : register(t2);
cbuffer constant0 : register(b0)
{
    float2 offset;
    float2 step;
    float2 ratio;
    int sampleNum;
};

float4 blockSum(int k, int m, int y)
{
    return loadTexel(texture1, int2(k * (LENS_BLOCK + 1) + m, y));
}

// The sum of row y over [a, b), 0 <= a < b <= width, b - a at most LENS_BLOCK.
float4 rowSum(int a, int b, int y)
{
    int ka = a / LENS_BLOCK;
    int kb = (b - 1) / LENS_BLOCK;
    float4 sum = blockSum(kb, b - kb * LENS_BLOCK, y) - blockSum(ka, a - ka * LENS_BLOCK, y);
    if (ka != kb) {
        sum += blockSum(ka, LENS_BLOCK, y);
    }
    return sum;
}

float4 main(float4 pos : SV_Position) : SV_Target
{
    // Whole numbers: pixel centres plus offsets of a half.
    int2 start = int2(round(pos.xy + offset));
    int2 size = texelCount(texture0);
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    float total = 0.0;
    for (int j = 0; j < sampleNum; ++j) {
        int y = start.y - 1 - j;
        int count = int(loadTexel(texture2, int2(0, j)).x);
#ifdef LENS_CLAMP
        y = clamp(y, 0, size.y - 1);
        bool inside = true;
#else
        bool inside = y >= 0 && y < size.y;
#endif
        for (int k = 1; k <= count; ++k) {
            float4 run = loadTexel(texture2, int2(k, j));
            int a = start.x + int(run.x);
            int b = start.x + int(run.y);
            total += run.z * (run.y - run.x);
            if (!inside) {
                continue;
            }
            float4 part;
            if (b - a == 1) {
#ifdef LENS_CLAMP
                part = loadTexel(texture0, int2(clamp(a, 0, size.x - 1), y));
#else
                part = readTexel(texture0, int2(a, y));
#endif
            } else {
                int from = clamp(a, 0, size.x);
                int to = clamp(b, 0, size.x);
                part = to > from ? rowSum(from, to, y) : float4(0.0, 0.0, 0.0, 0.0);
#ifdef LENS_CLAMP
                part += float(from - a) * loadTexel(texture0, int2(0, y));
                part += float(b - to) * loadTexel(texture0, int2(size.x - 1, y));
#endif
            }
            sum += run.z * part;
        }
    }
    // A figure that covers nothing leaves no weight.
    return total > 0.0 ? sum / total : float4(0.0, 0.0, 0.0, 0.0);
}

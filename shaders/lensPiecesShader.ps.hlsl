// The lens blur at full resolution from the kernel's pieces, on a picture padded so that every tap
// lies inside it: tap (i, j) of pixel p reads texel p + (i, sampleNum - 1 - j).
// texture0: the padded picture; texture1: its row prefix sums in blocks (LensBlock.hlsli);
// texture2, one row: runCount runs of one weight (row offset, first column, column past the run,
// weight), read as the difference of two prefix sums, then pairCount pairs of single taps (offset,
// weight, offset, weight), an offset being column + 128 x row.
// baseInverse above 0 takes the inverse exponential pass of the mean on the way.
#include "TexelRead.hlsli"
#include "LensBlock.hlsli"

Texture2D texture0 : register(t0);
Texture2D texture1 : register(t1);
Texture2D texture2 : register(t2);
cbuffer constant0 : register(b0)
{
    int runCount;
    int pairCount;
    float totalInverse;
    float baseInverse;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos);
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    for (int k = 0; k < runCount; ++k) {
        float4 run = loadTexel(texture2, int2(k, 0));
        int y = p.y + int(run.x);
        int a = p.x + int(run.y);
        // Column x of block k sits at x + k x (LENS_SPAN - LENS_BLOCK) of the table.
        int shift = (a / LENS_BLOCK) * (LENS_SPAN - LENS_BLOCK);
        float4 after = loadTexel(texture1, int2(shift + p.x + int(run.z), y));
        sum += run.w * (after - loadTexel(texture1, int2(shift + a, y)));
    }
    for (int k = 0; k < pairCount; ++k) {
        float4 pair = loadTexel(texture2, int2(runCount + k, 0));
        int first = int(pair.x);
        int second = int(pair.z);
        sum += pair.y * loadTexel(texture0, p + int2(first & 127, first >> 7));
        sum += pair.w * loadTexel(texture0, p + int2(second & 127, second >> 7));
    }
    float4 mean = sum * totalInverse;
    // Below e (transparent margins) the inverse would be negative, down to -inf.
    float3 back = max((log(mean.rgb) - 1.0) * baseInverse, 0.0);
    return float4(baseInverse > 0.0 ? back : mean.rgb, mean.a);
}

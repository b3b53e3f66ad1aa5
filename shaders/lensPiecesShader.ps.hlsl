// The lens blur at full resolution from the kernel's pieces, on a picture padded so that every tap
// lies inside it: tap (i, j) of pixel p reads texel p + (i, sampleNum - 1 - j).
// texture0: the padded picture; texture1: its row prefix sums in blocks (LensBlock.hlsli).
// pieces: runCount runs of one weight, two a vector as (place, weight), a place being the row offset
// + 128 x the first column + 16384 x the column past the run, each read as the difference of two
// prefix sums; then pairCount pairs of single taps (offset, weight, offset, weight), an offset being
// column + 128 x row. baseInverse above 0 takes the inverse exponential pass of the mean on the way.
#include "TexelRead.hlsli"
#include "LensBlock.hlsli"

Texture2D texture0 : register(t0);
Texture2D texture1 : register(t1);
cbuffer constant0 : register(b0)
{
    int runCount;
    int pairCount;
    float totalInverse;
    float baseInverse;
    float4 pieces[LENS_PIECES];
};

float4 runSum(int2 p, float place)
{
    int q = int(place);
    int y = p.y + (q & 127);
    int a = p.x + ((q >> 7) & 127);
    // Column x of block k sits at x + k x (LENS_SPAN - LENS_BLOCK) of the table.
    int shift = (a / LENS_BLOCK) * (LENS_SPAN - LENS_BLOCK);
    return loadTexel(texture1, int2(shift + p.x + (q >> 14), y)) - loadTexel(texture1, int2(shift + a, y));
}

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos);
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    int runVectors = (runCount + 1) / 2;
    for (int k = 0; k < runVectors; ++k) {
        float4 two = pieces[k];
        sum += two.y * runSum(p, two.x) + two.w * runSum(p, two.z);
    }
    for (int k = 0; k < pairCount; ++k) {
        float4 pair = pieces[runVectors + k];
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

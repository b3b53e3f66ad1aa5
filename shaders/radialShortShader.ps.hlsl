// The radial blur's direct sum over a short segment, texel by texel: the samples that fall in one
// texel are counted, from where the segment leaves it, instead of read one by one. Sample i lies
// at the integer parts of pixel + i x sampleStep x (center - pixel), as in radialBlurShader.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    int sampleNum;
    float sampleStep;
    float2 center;
    float2 offset;
};

// Where a walk in the direction's sign leaves the positions whose integer part toward zero is
// cell: [k, k + 1) for k of 1 and more, (-1, 1) for 0, (k - 1, k] below.
float leaving(int cell, float direction)
{
    if (direction > 0.0) {
        return cell >= 0 ? float(cell + 1) : float(cell);
    }
    return cell >= 1 ? float(cell) : float(cell - 1);
}

// The fraction of the way at which the walk reaches edge along one axis; beyond the segment when
// the walk does not move along it.
float reaching(float edge, float from, float direction)
{
    return abs(direction) > 1e-20 ? (edge - from) / direction : 2.0;
}

float4 main(float4 pos : SV_Position) : SV_Target
{
    float2 p = pos.xy + offset;
    float2 d = center - p;
    int2 size = texelCount(texture0);
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    int i = 0;
    while (i < sampleNum) {
        int2 cell = int2(p + float(i) * sampleStep * d);
        float leave = min(reaching(leaving(cell.x, d.x), p.x, d.x), reaching(leaving(cell.y, d.y), p.y, d.y));
        int last = clamp(int(ceil(min(leave, 2.0) / sampleStep)) - 1, i, sampleNum - 1);
        if (cell.x >= 0 && cell.y >= 0 && cell.x < size.x && cell.y < size.y) {
            sum += float(last - i + 1) * loadTexel(texture0, cell);
        }
        i = last + 1;
    }
    return sum / float(sampleNum);
}

// The radial blur's table of means: one thread a ray. Two walks along the ray keep the trapezoid integral
// of the texels under its points, one at the segments' outer ends, one at their inner ends; the
// integral at a distance between two points is taken between the two sums, as a linear read of a
// table of them would. Up to the reach, a column's segment ends outside on a point of the ray, so
// the outer walk takes one point a column and the inner one, less than one step behind, at most one.
#include "TexelRead.hlsli"
#include "RadialTable.hlsli"

Texture2D texture0 : register(t0);
RWTexture2D<float4> output0 : register(u0);

// The inner walk one point on: k, the texel under k + 1, and the integral at k and k + 1.
void innerStep(float2 start, float2 direction, float halfStep, inout int k, inout float4 nextTexel,
               inout float4 sum, inout float4 next)
{
    ++k;
    float4 texel = nextTexel;
    nextTexel = readTexel(texture0, int2(start + (float(k + 1) * radialStep) * direction));
    sum = next;
    next += halfStep * (texel + nextTexel);
}

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    uint columns;
    uint rows;
    output0.GetDimensions(columns, rows);
    if (id.x >= rows) {
        return;
    }
    int row = int(id.x);
    float2 direction;
    float2 start = rayStart(row, direction);
    float halfStep = 0.5 * radialStep;
    // A segment's ends, as parts of the pixel's distance.
    float outerPart = 1.0 + 0.5 * sampleStep;
    float innerPart = 1.0 - (float(sampleNum) - 0.5) * sampleStep;
    float length = outerPart - innerPart;
    // The inner walk has the integral at its points k and k + 1 and the texel under k + 1.
    int innerK = 0;
    float4 outerTexel = readTexel(texture0, int2(start));
    float4 innerNextTexel = readTexel(texture0, int2(start + radialStep * direction));
    float4 innerSum = float4(0.0, 0.0, 0.0, 0.0);
    float4 innerNext = halfStep * (outerTexel + innerNextTexel);
    float4 outerSum = innerSum;
    int fine = int(fineColumns);
    float fineStep = radialStep / outerPart;
    for (int j = 0; j <= fine; ++j) {
        if (j > 0) {
            float4 here = readTexel(texture0, int2(start + (float(j) * radialStep) * direction));
            outerSum += halfStep * (outerTexel + here);
            outerTexel = here;
        }
        float r = float(j) * fineStep;
        float innerAt = float(j) * (innerPart / outerPart);
        if (float(innerK + 1) < innerAt) {
            innerStep(start, direction, halfStep, innerK, innerNextTexel, innerSum, innerNext);
        }
        float4 lower = lerp(innerSum, innerNext, innerAt - float(innerK));
        output0[int2(j, row)] = (outerSum - lower) / max(r * length, 1e-20);
    }
    // Beyond the reach the outer integral stays.
    for (int k = fine + 1; k < int(columns); ++k) {
        float r = fineColumns * fineStep + float(k - fine) * coarseStep;
        float innerAt = min(r * innerPart / radialStep, fineColumns);
        while (float(innerK + 1) < innerAt) {
            innerStep(start, direction, halfStep, innerK, innerNextTexel, innerSum, innerNext);
        }
        float4 lower = lerp(innerSum, innerNext, innerAt - float(innerK));
        output0[int2(k, row)] = (outerSum - lower) / (r * length);
    }
}

// The radial blur's table: one thread a ray, walking out from the centre with the trapezoid
// integral of the texels under the ray's points.
#include "TexelRead.hlsli"
#include "RadialTable.hlsli"

Texture2D texture0 : register(t0);
RWTexture2D<float4> output0 : register(u0);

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
    int perQuadrant = int(rayIntervals) + 1;
    int quadrant = row / perQuadrant;
    float place = float(row - quadrant * perQuadrant) / rayIntervals;
    float2 side = float2((quadrant & 1) != 0 ? -1.0 : 1.0, (quadrant & 2) != 0 ? -1.0 : 1.0);
    float2 direction = side * normalize(float2(1.0 - place, place));
    float2 start = center - float2(side.x < 0.0 ? nudge : 0.0, side.y < 0.0 ? nudge : 0.0);
    int2 size = texelCount(texture0);
    float4 previous = float4(0.0, 0.0, 0.0, 0.0);
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    for (int i = 0; i < int(columns); ++i) {
        int2 p = int2(start + (float(i) * radialStep) * direction);
        float4 here = float4(0.0, 0.0, 0.0, 0.0);
        if (p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y) {
            here = loadTexel(texture0, p);
        }
        if (i > 0) {
            sum += (0.5 * radialStep) * (previous + here);
        }
        output0[int2(i, row)] = sum;
        previous = here;
    }
}

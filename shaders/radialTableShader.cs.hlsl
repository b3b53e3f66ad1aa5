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
    float2 direction;
    float2 start = rayStart(row, direction);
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

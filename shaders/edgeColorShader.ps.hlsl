// Edge extraction, colour edges: the gradients of Y, Cb and Cr added.
#include "EdgeKernel.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos);
    float4 values[9];
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            values[(j + 1) * 3 + i + 1] = float4(yuvOf(neighbour(p, i, j).rgb), 0.0);
        }
    }
    float4 g = gradientLength(values);
    return edgeOutput(p, g.x + g.y + g.z);
}

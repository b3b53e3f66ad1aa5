// The lens kernel's runs: one thread a kernel row, the row's taps split into runs of one weight,
// runs of weight 0 left out. Texel 0 of the row holds the count; texel k the k-th run as
// (first column, column past the run, weight).
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
RWTexture2D<float4> output0 : register(u0);
cbuffer constant0 : register(b0)
{
    float2 offset;
    float2 step;
    float2 ratio;
    int sampleNum;
};

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    int j = int(id.x);
    if (j >= sampleNum) {
        return;
    }
    int count = 0;
    int i = 0;
    while (i < sampleNum) {
        float weight = readTexel(texture0, int2(i, j)).a;
        int end = i + 1;
        while (end < sampleNum && readTexel(texture0, int2(end, j)).a == weight) {
            ++end;
        }
        if (weight != 0.0) {
            ++count;
            output0[int2(count, j)] = float4(float(i), float(end), weight, 0.0);
        }
        i = end;
    }
    output0[int2(0, j)] = float4(float(count), 0.0, 0.0, 0.0);
}

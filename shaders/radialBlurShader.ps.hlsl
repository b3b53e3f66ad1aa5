// Radial blur: the mean of sampleNum texels on the way from the pixel toward center, each
// read at the integer part of its position (0 outside the input).
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    int sampleNum;
    float sampleStep;
    float2 center;
    float2 offset;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    float2 p = pos.xy + offset;
    float2 d = center - p;
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    for (int i = 0; i < sampleNum; ++i) {
        sum += readTexel(texture0, int2(p + float(i) * sampleStep * d));
    }
    return sum / float(sampleNum);
}

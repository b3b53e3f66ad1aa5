// Directional blur: a parabola of sampleNum weights 1 - i^2 / N^2 on both sides of the pixel,
// step apart forward and step x stepRatio backward; texels at the integer part of their position.
#include "DirectionStep.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    float2 p = pos.xy + offset;
    float n2 = float(sampleNum) * float(sampleNum);
    float4 sum = readTexel(texture0, int2(p));
    float total = 1.0;
    for (int i = 1; i < sampleNum; ++i) {
        float w = 1.0 - float(i) * float(i) / n2;
        float2 forward = p + float(i) * step;
        float2 backward = p - float(i) * step * stepRatio;
        sum += w * (readTexel(texture0, int2(forward)) + readTexel(texture0, int2(backward)));
        total += 2.0 * w;
    }
    return sum / total;
}

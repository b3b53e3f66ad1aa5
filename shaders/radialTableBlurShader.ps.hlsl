// The radial blur read from the table: the mean over the pixel's segment toward the centre, each
// of its sampleNum samples standing for a sampleStep of the way.
#include "RadialTable.hlsli"

Texture2D table : register(t0);
SamplerState sampler0 : register(s0);

float4 main(float4 pos : SV_Position) : SV_Target
{
    float2 away = pos.xy + offset - center;
    float row = rayRow(away);
    float v = (row + 0.5) * tableScale.y;
    float r = length(away);
    float outer = r * (1.0 + 0.5 * sampleStep);
    float inner = r * (1.0 - (float(sampleNum) - 0.5) * sampleStep);
    float4 upper = table.SampleLevel(sampler0, float2((outer / radialStep + 0.5) * tableScale.x, v), 0.0);
    float4 lower = table.SampleLevel(sampler0, float2((inner / radialStep + 0.5) * tableScale.x, v), 0.0);
    return (upper - lower) / max(outer - inner, 1e-20);
}

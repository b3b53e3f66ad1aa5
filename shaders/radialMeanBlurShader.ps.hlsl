// The radial blur read from the table of means: the pixel's mean over its segment toward the centre,
// between the rays and columns beside it.
#include "RadialTable.hlsli"

Texture2D table : register(t0);
SamplerState sampler0 : register(s0);

float4 main(float4 pos : SV_Position) : SV_Target
{
    float2 away = pos.xy + offset - center;
    float row = rayRow(away);
    float2 at = float2(radialColumn(length(away)) + 0.5, row + 0.5) * tableScale;
    return table.SampleLevel(sampler0, at, 0.0);
}

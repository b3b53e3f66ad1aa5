// Alpha from the inverted luma of the sample at the scaled coordinate, smoothed between limitMin and limitMax.
SamplerState sampler0 : register(s0);
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0)
{
    float limitMin;
    float limitMax;
    float2 scale;
};

float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    float3 c = texture0.Sample(sampler0, (uv - 0.5) * scale + 0.5).rgb;
    float y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    float t = saturate(((1.0 - y) - limitMin) / (limitMax - limitMin));
    return float4(0.0, 0.0, 0.0, t * t * (3.0 - 2.0 * t));
}

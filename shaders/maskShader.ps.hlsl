// Mask: the mask picture centred at -offset, turned by the angle and 1 / inverseMaskSize large;
// its weight is the luminance of the premultiplied colour, so a white figure gives its alpha.
// Outside the picture the border sampler gives 0.
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);
cbuffer constant0 : register(b0)
{
    float2 offset;
    float2 inverseMaskSize;
    float angleS;
    float angleC;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    float2 q = pos.xy + offset;
    float2 local = float2(q.x * angleC + q.y * angleS, q.y * angleC - q.x * angleS);
    float4 m = texture0.SampleLevel(sampler0, local * inverseMaskSize + 0.5, 0.0);
    return float4(0.0, 0.0, 0.0, dot(m.rgb, float3(0.299, 0.587, 0.114)));
}

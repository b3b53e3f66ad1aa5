// The partial filter: target 0 = F(pixel + offset), target 1 = the mask's weight there, which blend
// states 5 (outside) and 6 (inside) mix by. The mask is centred at -origin, mask size 1 / inverseSize,
// turned by the angle; outside its rectangle the border sampler gives 0. Its weight is the luminance
// of the premultiplied colour, so a white figure gives its alpha.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
Texture2D texture1 : register(t1);
SamplerState sampler0 : register(s0);
cbuffer constant0 : register(b0)
{
    int2 offset;
    float2 origin;
    float2 inverseSize;
    float sine;
    float cosine;
};

struct Output {
    float4 target0 : SV_Target0;
    float4 target1 : SV_Target1;
};

Output main(float4 pos : SV_Position)
{
    float2 q = pos.xy + origin;
    float2 local = float2(q.x * cosine + q.y * sine, q.y * cosine - q.x * sine);
    float4 m = texture1.SampleLevel(sampler0, local * inverseSize + 0.5, 0.0);
    float weight = dot(m.rgb, float3(0.299, 0.587, 0.114));
    Output o;
    o.target0 = readTexel(texture0, pixelOf(pos) + offset);
    o.target1 = float4(weight, weight, weight, weight);
    return o;
}

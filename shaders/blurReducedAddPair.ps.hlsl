// Two blurs worked on reduced cells, each read back as blurReducedAdd reads one, joined as adding
// the first and then the second as layers would join them: colours added, the alphas a + b - a b.
SamplerState sampler0 : register(s0);
Texture2D texture0 : register(t0);
Texture2D texture1 : register(t1);
cbuffer constant0 : register(b0)
{
    float2 scale0;
    float2 bias0;
    float2 scale1;
    float2 bias1;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    float4 a = texture0.SampleLevel(sampler0, pos.xy * scale0 + bias0, 0.0);
    float4 b = texture1.SampleLevel(sampler0, pos.xy * scale1 + bias1, 0.0);
    return float4(a.rgb + b.rgb, a.a + b.a - a.a * b.a);
}

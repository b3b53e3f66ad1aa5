// Colour shift: red, green and blue sampled at their own offsets, blended over the
// unshifted texel by alpha; mode 0 multiplies the shifted colour by its mean alpha.
SamplerState sampler0 : register(s0);
Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    float2 inverseSize;
    float2 offset;
    float2 offsetR;
    float2 offsetG;
    float2 offsetB;
    float alpha;
    int mode;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    float2 q = pos.xy + offset;
    float2 uv = q * inverseSize;
    float4 r = texture0.Sample(sampler0, uv + offsetR);
    float4 g = texture0.Sample(sampler0, uv + offsetG);
    float4 b = texture0.Sample(sampler0, uv + offsetB);
    float a = (r.a + g.a + b.a) / 3.0;
    float4 s = mode == 0 ? float4(float3(r.r, g.g, b.b) * a, a) : float4(r.r, g.g, b.b, a);
    // The unshifted texel through the sampler at its centre: a Load of texture0 beside
    // Sample would bind the texture's unit without the sampler.
    float4 o = texture0.Sample(sampler0, (floor(q) + 0.5) * inverseSize);
    return o + (s - o) * alpha;
}

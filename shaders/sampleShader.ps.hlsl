// c = texture0 sampled with sampler0 at the interpolated texture coordinate.
SamplerState sampler0 : register(s0);
Texture2D texture0 : register(t0);

float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    return texture0.Sample(sampler0, uv);
}

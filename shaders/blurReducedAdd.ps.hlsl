// A blur worked on reduced cells, read back at each pixel between the four nearest cells
// (0 beyond them): uv = pixel centre x scale + bias.
SamplerState sampler0 : register(s0);
Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    float2 scale;
    float2 bias;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    return texture0.SampleLevel(sampler0, pos.xy * scale + bias, 0.0);
}

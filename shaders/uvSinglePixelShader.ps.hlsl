// Set 0, textured, blend mode 0, for a draw whose footprint stays below the footprint sampler's
// threshold over the whole picture (decided before the draw): the one sample that sampler takes
// there (level 0, as the picture has one level and filters both ways alike), times the opacity.
// The software rasterizer runs every branch of the general shader for every pixel.
SamplerState sampler0 : register(s0);
Texture2D texture0 : register(t0);

float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0, float opacity : COLOR0) : SV_Target
{
    return texture0.SampleLevel(sampler0, uv, 0.0) * opacity;
}

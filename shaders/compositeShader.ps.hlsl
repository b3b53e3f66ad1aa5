// Image composite: the picture's pixel c = p x scale + offset for the output pixel centre p. A
// reduction (|scale| from 1.05 up) averages samples spread over the pixel's footprint. Types 3 and 4
// give the luminance of the premultiplied colour on all four channels.
#include "FootprintMean.hlsli"

Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);
cbuffer constant0 : register(b0)
{
    float2 scale;
    float2 offset;
    int type;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    uint width;
    uint height;
    texture0.GetDimensions(width, height);
    float2 size = float2(float(width), float(height));
    float2 uv = (pos.xy * scale + offset) / size;
    float2 k = abs(scale);
    float4 colour;
    if (k.x < 1.05 && k.y < 1.05) {
        colour = texture0.SampleLevel(sampler0, uv, 0.0);
    } else {
        colour = footprintMean(texture0, sampler0, uv, scale / size, footprintCount(scale));
    }
    if (type >= 3) {
        float luminance = dot(colour.rgb, float3(0.299, 0.587, 0.114));
        return float4(luminance, luminance, luminance, luminance);
    }
    return colour;
}

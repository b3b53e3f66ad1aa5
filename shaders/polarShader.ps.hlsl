// Polar transform: the picture wrapped around a disc of radius rsize. The column is the angle
// (turned by pix, twisted by pia per pixel of radius, kx texels a radian), the row the radius
// (ky texels a pixel, the top row at radius offset / ky). Where one pixel spans more than about a
// texel around the circle, two rows of samples across that footprint are averaged.
#include "FootprintMean.hlsli"

Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);
cbuffer constant0 : register(b0)
{
    float rsize;
    float offset;
    float pix;
    float pia;
    float pio;
    float kx;
    float ky;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    uint width;
    uint height;
    texture0.GetDimensions(width, height);
    float2 size = float2(float(width), float(height));
    float2 q = pos.xy - rsize;
    float rho = length(q);
    // atan2(0, 0) is undefined in GLSL: the centre pixel of an odd-sized disc takes angle 0.
    float phi = rho > 0.0 ? atan2(q.y, q.x) : 0.0;
    float u = fmod((pix + pia * (rsize - rho) - phi) * kx, size.x);
    // Either remainder convention ends in 0 .. width here.
    if (u < 0.0) {
        u += size.x;
    }
    float2 at = float2(u, rho * ky - offset) / size;
    float f = kx / max(rho, 1.0) * 1.414213562 + pio;
    if (abs(f) < 1.05) {
        return texture0.SampleLevel(sampler0, at, 0.0);
    }
    int m = footprintCount(float2(f, 0.0)).x;
    return footprintMean(texture0, sampler0, at, float2(f, 1.0) / size, int2(m, 2));
}

// The displacement map: for the output pixel centre p, c = p + offset is the pixel relative to the
// map's centre. The map is read at four points a map pixel apart, turned by the map's angle; each
// gives the signed value (R - A / 2, G - A / 2) of its premultiplied texel, so mid grey and
// transparency displace nothing. From the lowest and highest displacement over the four the
// picture is sampled in the middle, averaged over the range where it spans more than about a texel.
#include "FootprintMean.hlsli"

Texture2D texture0 : register(t0);
Texture2D mask : register(t1);
SamplerState sampler0 : register(s0);
cbuffer constant0 : register(b0)
{
    float2 offset;
    float2 len;
    float2 inverseMaskSize;
    float angleS;
    float angleC;
    int type;
};

// The map texture coordinate of c.
float2 mapUv(float2 c)
{
    float2 q = c + 0.5;
    float2 turned = float2(q.x * angleC + q.y * angleS, q.y * angleC - q.x * angleS);
    return (turned - 0.5) * inverseMaskSize + 0.5;
}

// The signed value of map sample i (0 at uv, 1 a map pixel right, 2 down, 3 both).
float2 mapValue(float2 uv, int i)
{
    float2 step = float2(float(i & 1), float(i >> 1)) * inverseMaskSize;
    float4 m = mask.SampleLevel(sampler0, uv + step, 0.0);
    return m.rg - m.a * 0.5;
}

// The picture for the output pixel centre p displaced by lo .. hi.
float4 displaced(float2 p, float2 lo, float2 hi)
{
    uint width;
    uint height;
    texture0.GetDimensions(width, height);
    float2 size = float2(float(width), float(height));
    float2 e = hi - lo;
    float2 source = (p + (lo + hi) * 0.5) / size;
    if (abs(e.x) < 1.05 && abs(e.y) < 1.05) {
        return texture0.SampleLevel(sampler0, source, 0.0);
    }
    return footprintMean(texture0, sampler0, source, e / size, footprintCount(e));
}

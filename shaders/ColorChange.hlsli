// The colour change over the chroma key's map: inside the region (k = 0) a pixel takes the
// after colour's chroma and a luminance mapped through the before colour's; border as in the chroma key.
#include "TexelRead.hlsli"
#include "YuvSpace.hlsli"
#include "KeyBorder.hlsli"

Texture2D texture0 : register(t0);
Texture2D diffmap : register(t1);
cbuffer constant0 : register(b0)
{
    float afterY;
    float afterU;
    float afterV;
    float beforeY;
    float beforeU;
    float beforeV;
    int range;
    float divie;
    float correct;
};

float4 colorChange(float4 pos, bool border)
{
    int2 p = pixelOf(pos);
    float4 c = readTexel(texture0, p);
    if (c.a < 0.001) {
        return float4(0.0, 0.0, 0.0, 0.0);
    }
    float4 m = readTexel(diffmap, p);
    float k = border ? borderKeep(diffmap, p, m.w, range, divie) : m.w;
    float y = lumaOf(c.rgb / c.a);
    float t = m.x * correct;
    float2 before = float2(beforeU, beforeV);
    float2 uv = t > 0.0 && t < 1.0 ? clamp((m.yz - before) / t + before, -0.5, 0.5) : m.yz;
    float yt = y * afterY / max(y, beforeY);
    float2 after = float2(afterU, afterV);
    float3 rgb = fromLumaChroma(yt + k * (y - yt), after + k * (uv - after));
    return float4(rgb * c.a, c.a);
}

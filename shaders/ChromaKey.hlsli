// The chroma key's constants and final pass; border selects the border-corrected keep factor.
#include "TexelRead.hlsli"
#include "YuvSpace.hlsli"
#include "KeyBorder.hlsli"

Texture2D texture0 : register(t0);
Texture2D diffmap : register(t1);
cbuffer constant0 : register(b0)
{
    float keyH;
    float keyS;
    float lenH;
    float lenS;
    float keyU;
    float keyV;
    int range;
    float divie;
    float correct;
    float transparent;
};

float4 chromaFinal(float4 pos, bool border)
{
    int2 p = pixelOf(pos);
    float4 m = readTexel(diffmap, p);
    if (m.w < 0.001) {
        return float4(0.0, 0.0, 0.0, 0.0);
    }
    float k = border ? borderKeep(diffmap, p, m.w, range, divie) : m.w;
    k *= min(max(m.x, transparent), 1.0);
    float4 c = readTexel(texture0, p);
    float t = m.x * correct;
    if (t < 0.001 || t >= 1.0) {
        return c * k;
    }
    float2 key = float2(keyU, keyV);
    float2 uv = clamp((m.yz - key) / t + key, -0.5, 0.5);
    return float4(fromLumaChroma(lumaOf(c.rgb / c.a), uv) * c.a, c.a) * k;
}

// Blend modes of the blend shaders: s the premultiplied source, d the frame texel.
#ifndef MODE_BLEND_HLSLI
#define MODE_BLEND_HLSLI

#include "YuvSpace.hlsli"

float overlayChannel(float d, float s, float sa)
{
    return d < 0.5 ? 2.0 * d * s : 2.0 * (d * (sa - s) + s) - sa;
}

// (S + d) scaled to alpha a, or d where the sum has no alpha (dividing would write NaN).
float4 normalised(float4 m, float a, float4 d)
{
    return m.a == 0.0 ? d : a * m / m.a;
}

float4 blendMode(float4 s, float4 d, int blend, float alpha)
{
    if (s.a < 0.001) {
        discard;
    }
    float4 big = s * alpha;
    if (blend == 20) {
        return normalised(big + d, min(big.a + d.a, 1.0), d);
    }
    if (blend == 21) {
        return normalised(big + d * (1.0 - big.a), min(big.a + d.a, 1.0), d);
    }
    if (blend == 22) {
        return normalised(big + d, max(d.a, big.a), d);
    }
    if (blend == 23) {
        float a = max(d.a - big.a, 0.0);
        return d.a > 0.0 ? a * d / d.a : d;
    }
    float3 rgb = s.rgb;
    float3 under = d.rgb * s.a;
    if (blend == 1) {
        rgb = under + s.rgb;
    } else if (blend == 2) {
        rgb = under - s.rgb;
    } else if (blend == 3) {
        rgb = d.rgb * s.rgb;
    } else if (blend == 4) {
        rgb = d.rgb * (s.a - s.rgb) + s.rgb;
    } else if (blend == 5) {
        rgb = float3(overlayChannel(d.r, s.r, s.a), overlayChannel(d.g, s.g, s.a), overlayChannel(d.b, s.b, s.a));
    } else if (blend == 6) {
        rgb = max(s.rgb, under);
    } else if (blend == 7) {
        rgb = min(s.rgb, under);
    } else if (blend == 8) {
        rgb = fromLumaChroma(lumaOf(s.rgb), chromaOf(under));
    } else if (blend == 9) {
        rgb = fromLumaChroma(lumaOf(under), chromaOf(s.rgb));
    } else if (blend == 10) {
        rgb = min(s.a, max(0.0, under + s.rgb - s.a));
    } else if (blend == 11) {
        rgb = min(s.a, max(0.0, under + 2.0 * s.rgb - s.a));
    } else if (blend == 12) {
        rgb = abs(under - s.rgb);
    }
    return float4(rgb, s.a) * alpha;
}

#endif

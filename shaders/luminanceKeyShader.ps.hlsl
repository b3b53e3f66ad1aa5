// Luminance key: the texel times its keep factor t of the mode, clamped to 0..1.
#include "TexelRead.hlsli"
#include "YuvSpace.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    int type;
    float offset;
    float range;
};

// n / q, with D3D's infinities for q = 0 spelt out; nan tells 0 / 0.
float ratio(float n, out bool nan)
{
    nan = range == 0.0 && n == 0.0;
    if (range == 0.0) {
        return n > 0.0 ? 1e30 : -1e30;
    }
    return n / range;
}

float4 main(float4 pos : SV_Position) : SV_Target
{
    float4 c = readTexel(texture0, pixelOf(pos));
    if (c.a < 0.001) {
        return c;
    }
    float y = lumaOf(c.rgb / c.a);
    bool nan = false;
    float t = 0.0;
    if (type == 0) {
        t = ratio(y - offset, nan) + 1.0;
    } else if (type == 1) {
        t = ratio(offset - y, nan) + 1.0;
    } else if (type == 2) {
        t = 1.0 - ratio(abs(y - offset), nan);
    } else if (type == 3) {
        t = 1.0 - ratio(abs(y - offset), nan) >= 0.0 ? 1.0 : 0.0;
    } else if (type == 4) {
        t = ratio(abs(y - offset), nan);
    } else if (type == 5) {
        t = ratio(abs(y - offset), nan) >= 1.0 ? 1.0 : 0.0;
    }
    // A keep factor that is not a number counts as 0; GLSL's clamp of NaN is undefined.
    if (nan || isnan(t)) {
        t = 0.0;
    }
    return c * clamp(t, 0.0, 1.0);
}

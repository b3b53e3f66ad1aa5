// Straight colour to YCbCr, Y' = offset + step Y, CbCr' = invert CbCr, back; transparent texels kept.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    float offset;
    float step;
    float invert;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    float4 t = readTexel(texture0, pixelOf(pos));
    if (t.a < 0.001) {
        return t;
    }
    float3 c = t.rgb / t.a;
    float y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    float cb = -0.169 * c.r - 0.331 * c.g + 0.5 * c.b;
    float cr = 0.5 * c.r - 0.419 * c.g - 0.081 * c.b;
    y = offset + step * y;
    cb *= invert;
    cr *= invert;
    float3 o = float3(y + 1.402 * cr, y - 0.344 * cb - 0.714 * cr, y + 1.772 * cb);
    return float4(o * t.a, t.a);
}

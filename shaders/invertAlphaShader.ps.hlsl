// a' = 1 - a over the straight colour; a transparent texel becomes opaque white.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);

float4 main(float4 pos : SV_Position) : SV_Target
{
    float4 t = readTexel(texture0, pixelOf(pos));
    if (t.a < 0.001) {
        return float4(1.0, 1.0, 1.0, 1.0);
    }
    float a = 1.0 - t.a;
    return float4(t.rgb / t.a * a, a);
}

// rgb = T.rgb / T.a, a = T.a; a transparent texel gives (0, 0, 0, 0), not 0 / 0.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);

float4 main(float4 pos : SV_Position) : SV_Target
{
    float4 t = readTexel(texture0, pixelOf(pos));
    if (t.a == 0.0) {
        return float4(0.0, 0.0, 0.0, 0.0);
    }
    return float4(t.rgb / t.a, t.a);
}

// Colour key mask: 0 where the luminance and both colour differences all lie strictly
// inside their ranges around the key, else 1; transparent texels give 0.
#include "TexelRead.hlsli"
#include "ColorKey.hlsli"
#include "YuvSpace.hlsli"

Texture2D texture0 : register(t0);

float4 main(float4 pos : SV_Position) : SV_Target
{
    float4 c = readTexel(texture0, pixelOf(pos));
    if (c.a < 0.001) {
        return float4(0.0, 0.0, 0.0, 0.0);
    }
    float3 d = abs(yuvOf(c.rgb / c.a) - key);
    float n = dot(step(len, d), float3(1.0, 1.0, 1.0));
    float m = min(n, 1.0);
    return float4(m, m, m, m);
}

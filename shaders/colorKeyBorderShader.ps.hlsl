// Colour key border correction of the mask, drawn through the multiply blend: a kept
// texel loses alpha by the keyed share of its (2r + 1)-square.
#include "TexelRead.hlsli"
#include "ColorKey.hlsli"
#include "KeyBorder.hlsli"

Texture2D diffmap : register(t1);

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos);
    float m = readTexel(diffmap, p).a;
    float k = m < 0.001 ? 0.0 : borderKeep(diffmap, p, m, range, divie);
    return float4(k, k, k, k);
}

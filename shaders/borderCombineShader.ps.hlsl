// The border blur's alpha combine: the texel scaled by saturate(2 a B - 1), B the blurred alpha in mask.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
Texture2D mask : register(t1);

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos);
    float4 c = readTexel(texture0, p);
    return c * saturate(2.0 * c.a * readTexel(mask, p).a - 1.0);
}

// The mean of each 2 x 2 block of texels, 0 beyond the picture: one cell of a reduced picture.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos) * 2;
    float4 sum = readTexel(texture0, p) + readTexel(texture0, p + int2(1, 0)) + readTexel(texture0, p + int2(0, 1))
               + readTexel(texture0, p + int2(1, 1));
    return 0.25 * sum;
}

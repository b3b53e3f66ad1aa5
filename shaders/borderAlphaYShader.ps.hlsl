// The border blur's vertical box of alpha: rgb 0, alpha the mean over 2 range.y + 1 texels.
#include "BorderBlur.hlsli"

Texture2D texture0 : register(t0);

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos);
    float sum = 0.0;
    for (int k = -range.y; k <= range.y; ++k) {
        sum += readTexel(texture0, int2(p.x, p.y + k)).a;
    }
    return float4(0.0, 0.0, 0.0, divide.y * sum);
}

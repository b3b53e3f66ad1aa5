// c = color x divide x sum of A(x, y - k), k = 0 .. 2 range: taller than the input by 2 range.
#include "LightBox.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    return color * (divide * alphaSum(pixelOf(pos) - int2(0, 2 * range), int2(0, 1), false));
}

// c = divide x sum of T(x - k, y), k = 0 .. 2 range: wider than the input by 2 range.
#include "LightBox.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    return divide * boxSum(pixelOf(pos) - int2(2 * range, 0), int2(1, 0));
}

// c = divide x sum of T(x + k, y), k = -range .. range.
#include "LightBox.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    return divide * boxSum(pixelOf(pos) - int2(range, 0), int2(1, 0));
}

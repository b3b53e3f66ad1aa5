// Border outline in one colour, from the source's own texels.
#include "BorderKernel.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    return color * directOutline(pos);
}

// Border outline in one colour, from a reduced copy of the source.
#include "BorderKernel.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    return color * sampledOutline(pos);
}

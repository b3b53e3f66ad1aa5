// Colour change with border correction over the key map.
#include "ColorChange.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    return colorChange(pos, true);
}

// Colour change by the key map's keep factor.
#include "ColorChange.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    return colorChange(pos, false);
}

// The shadow map's filter across, two texels wider on each side.
#include "ShadowMoments.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    return filtered(pos, int2(1, 0));
}

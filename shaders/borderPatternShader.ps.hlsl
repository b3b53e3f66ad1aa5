// Border outline filled with the tiled pattern, from the source's own texels.
#include "BorderKernel.hlsli"
#include "PatternTile.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    return patternTexel(pos) * directOutline(pos);
}

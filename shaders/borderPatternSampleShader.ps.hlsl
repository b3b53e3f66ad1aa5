// Border outline filled with the tiled pattern, from a reduced copy of the source.
#include "BorderKernel.hlsli"
#include "PatternTile.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    return patternTexel(pos) * sampledOutline(pos);
}

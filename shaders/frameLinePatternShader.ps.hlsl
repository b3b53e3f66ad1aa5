// Frame line filled with the tiled pattern.
#include "FrameLine.hlsli"
#include "PatternTile.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    return frameOf(pos, patternTexel(pos));
}

// Frame line in one colour.
#include "FrameLine.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    return frameOf(pos, color);
}
